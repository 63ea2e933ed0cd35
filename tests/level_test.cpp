// Level generation: the order of its random draws, what each item gets, and the
// limits that keep the city playable over a long run.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "game/level.h"
#include "numeric/numeric.h"
#include "platform/random.h"
#include "support/scripted_random.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

// The number r for which INT(r * n) is k: the middle of k's interval.
float pick(int k, int n) {
    return (static_cast<float>(k) + 0.5f) / static_cast<float>(n);
}

// The largest random number there is, just below 1.
const float just_below_one = std::nextafter(1.0f, 0.0f);

// Numbers handed out in order; a draw beyond the script fails the test.
using ScriptedDraws = testing::ScriptedRandom;

// What a game start leaves for level generation: the frontier at the end of the
// start building in slot 6, empty slots elsewhere, the routine due to reset.
void start_game_state() {
    ACROSS = 0;
    PROGRESS = 500;
    NEWGAME = -1;
    for (int i = 1; i <= B.size; ++i) B[i].C = 0;
    for (int i = 1; i <= H.size; ++i) H[i].C = 0;
    for (int i = 1; i <= R.size; ++i) R[i].C = 0;
    B[6].X = 1;
    B[6].W = 500;
    B[6].Y = 300;
    B[6].C = 9;
}

class LevelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_world();
        start_game_state();
        install_random_source(&draws_);
    }
    void TearDown() override { install_random_source(nullptr); }

    // One MAKELEVEL call that must draw exactly these numbers, in this order.
    void make_level_drawing(std::initializer_list<float> script) {
        draws_.values.assign(script);
        draws_.used = 0;
        MAKELEVEL();
        EXPECT_EQ(draws_.used, draws_.values.size())
            << "MAKELEVEL drew fewer numbers than scripted";
    }

    ScriptedDraws draws_;
};

// The first three draws of every item: gap after the frontier, height, kind.
constexpr int HELICOPTER = 0; // INT(3 * r) = 0 asks for a helicopter
constexpr int BUILDING_KIND = 1;

TEST_F(LevelTest, ABuildingOverAFreeLightSlotDrawsEightNumbersInOrder) {
    ACROSS = 1000; // every light slot (X = 0) lies more than 500 pixels behind
    make_level_drawing({pick(37, 80), pick(150, 360), pick(BUILDING_KIND, 3), pick(0, 220),
                        pick(2, 5), pick(2, 4), pick(19, 20), 0.5f});

    EXPECT_EQ(NEWGAME, 0);
    EXPECT_EQ(WHICHB, 1);
    EXPECT_EQ(B[1].X, 637); // 500 + 37 + 100
    EXPECT_EQ(B[1].Y, 230);
    EXPECT_EQ(B[1].W, 60);
    EXPECT_EQ(B[1].C, 11);
    EXPECT_EQ(PROGRESS, 697);
    EXPECT_EQ(MAKELEVEL_PY, 230);
    EXPECT_EQ(MAKELEVEL_PO, 'B');

    EXPECT_EQ(R[3].X, 637 + 19 + 20);
    EXPECT_EQ(R[3].Y, 230 - 24);
    EXPECT_EQ(R[3].A, 4.712385f);
    EXPECT_EQ(R[3].V, 0.5f / 20.0f + 0.02f);
    EXPECT_EQ(R[3].C, 11);
    for (int i : {1, 2, 4}) EXPECT_EQ(R[i].C, 0) << "light slot " << i;
    EXPECT_EQ(WHICHH, 0);
}

TEST_F(LevelTest, ABuildingOverABusyLightSlotDrawsSixNumbersAndLeavesTheLight) {
    ACROSS = 1000;
    R[2] = {500, 123, 1.5f, 0.03f, 12}; // exactly 500 behind the camera: still in use
    const RESCUELIGHT before = R[2];
    make_level_drawing(
        {pick(0, 80), pick(300, 360), pick(2, 3), pick(219, 220), pick(4, 5), pick(1, 4)});

    EXPECT_EQ(B[1].X, 600);
    EXPECT_EQ(B[1].Y, 380);
    EXPECT_EQ(B[1].W, 279);
    EXPECT_EQ(B[1].C, 13);
    EXPECT_EQ(PROGRESS, 879);
    EXPECT_EQ(MAKELEVEL_PO, 'B');
    EXPECT_EQ(R[2].X, before.X);
    EXPECT_EQ(R[2].Y, before.Y);
    EXPECT_EQ(R[2].A, before.A);
    EXPECT_EQ(R[2].V, before.V);
    EXPECT_EQ(R[2].C, before.C);
}

TEST_F(LevelTest, AVerticalPatrolHelicopterDrawsSevenNumbersInOrder) {
    H[1].A = 2.5f; // the rotor phase of whatever the slot held before
    make_level_drawing({pick(0, 80), pick(359, 360), pick(HELICOPTER, 3), pick(0, 3), pick(2, 3),
                        pick(49, 50), pick(4, 5)});

    EXPECT_EQ(WHICHH, 1);
    EXPECT_EQ(H[1].X, 601);
    EXPECT_EQ(H[1].XV, 0);
    EXPECT_EQ(H[1].MINX, 600);
    EXPECT_EQ(H[1].MAXX, 602);
    EXPECT_EQ(H[1].Y, 439);
    EXPECT_EQ(H[1].YV, 3);
    EXPECT_EQ(H[1].MINY, 439);
    EXPECT_EQ(H[1].MAXY, 459);
    EXPECT_EQ(H[1].C, 13);
    EXPECT_EQ(H[1].A, 2.5f);
    EXPECT_EQ(PROGRESS, 602);
    EXPECT_EQ(MAKELEVEL_PY, 439);
    EXPECT_EQ(MAKELEVEL_PO, 'H');
    EXPECT_EQ(WHICHB, 0);
}

TEST_F(LevelTest, AHorizontalPatrolHelicopterDrawsSevenNumbersInOrder) {
    H[1].A = 4.0f;
    make_level_drawing({pick(79, 80), pick(120, 360), pick(HELICOPTER, 3), pick(1, 3), pick(0, 3),
                        pick(399, 400), pick(0, 5)});

    EXPECT_EQ(H[1].X, 680);
    EXPECT_EQ(H[1].XV, 2);
    EXPECT_EQ(H[1].MINX, 679);
    EXPECT_EQ(H[1].MAXX, 679 + 449);
    EXPECT_EQ(H[1].Y, 200);
    EXPECT_EQ(H[1].YV, 0);
    EXPECT_EQ(H[1].MINY, 199);
    EXPECT_EQ(H[1].MAXY, 201);
    EXPECT_EQ(H[1].C, 9);
    EXPECT_EQ(H[1].A, 4.0f);
    EXPECT_EQ(PROGRESS, 679 + 449);
    EXPECT_EQ(MAKELEVEL_PO, 'H');
}

TEST_F(LevelTest, NothingIsMadeOnceTheCityReachesMoreThan800PixelsAhead) {
    ACROSS = 1200;
    PROGRESS = 2001;
    WHICHB = 3;
    make_level_drawing({});
    EXPECT_EQ(PROGRESS, 2001);
    EXPECT_EQ(NEWGAME, -1) << "the reset waits for the first item";
    EXPECT_EQ(WHICHB, 3);

    PROGRESS = 2000; // exactly 800 ahead: one more item
    make_level_drawing({pick(0, 80), pick(200, 360), pick(BUILDING_KIND, 3), pick(0, 220),
                        pick(0, 5), pick(0, 4), 0.0f, 0.0f});
    EXPECT_EQ(WHICHB, 1);
    EXPECT_EQ(B[1].X, 2100);
    EXPECT_EQ(PROGRESS, 2160);
}

TEST_F(LevelTest, ANewGameForgetsWhatThePreviousGameMadeLast) {
    // Left over from the end of a previous game: a high helicopter in slot 7.
    MAKELEVEL_PY = 80;
    MAKELEVEL_PO = 'H';
    WHICHB = 4;
    WHICHH = 7;
    make_level_drawing({pick(0, 80), pick(0, 360), pick(HELICOPTER, 3), pick(1, 3), pick(0, 3),
                        pick(0, 400), pick(0, 5)});
    EXPECT_EQ(MAKELEVEL_PO, 'H') << "a blank kind lets the first item be a helicopter";
    EXPECT_EQ(WHICHH, 1);
    EXPECT_EQ(H[1].Y, 200) << "the start building's roof at 300 limits the first climb";
    EXPECT_EQ(WHICHB, 0);
}

struct ClimbCase {
    int drawn_height; // 80..439 as drawn
    int previous;     // the height of the item before
    int expected;
};

class LevelClimbTest : public LevelTest, public ::testing::WithParamInterface<ClimbCase> {};

TEST_P(LevelClimbTest, NoItemLiesMoreThan100PixelsAboveTheOneBefore) {
    const ClimbCase c = GetParam();
    NEWGAME = 0;
    MAKELEVEL_PY = static_cast<int16>(c.previous);
    MAKELEVEL_PO = 'B';
    make_level_drawing({pick(0, 80), pick(c.drawn_height - 80, 360), pick(BUILDING_KIND, 3),
                        pick(0, 220), pick(0, 5), pick(0, 4)});
    EXPECT_EQ(B[1].Y, c.expected);
    EXPECT_EQ(MAKELEVEL_PY, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Heights, LevelClimbTest,
                         ::testing::Values(ClimbCase{80, 300, 200}, ClimbCase{199, 300, 200},
                                           ClimbCase{200, 300, 200}, ClimbCase{201, 300, 201},
                                           ClimbCase{439, 300, 439}, ClimbCase{80, 200, 100},
                                           ClimbCase{80, 180, 80}, ClimbCase{80, 439, 339}));

TEST_F(LevelTest, AHelicopterIsAlwaysFollowedByABuildingYetTheKindDrawIsMade) {
    make_level_drawing({pick(0, 80), pick(100, 360), pick(HELICOPTER, 3), pick(1, 3), pick(0, 3),
                        pick(0, 400), pick(0, 5)});
    ASSERT_EQ(MAKELEVEL_PO, 'H');
    // The kind draw asks for a helicopter again; the camera at 0 keeps every light
    // slot busy, so the building takes exactly its width, colour and slot draws.
    make_level_drawing(
        {pick(0, 80), pick(100, 360), pick(HELICOPTER, 3), pick(0, 220), pick(0, 5), pick(0, 4)});
    EXPECT_EQ(MAKELEVEL_PO, 'B');
    EXPECT_EQ(WHICHH, 1);
    EXPECT_EQ(WHICHB, 1);
    EXPECT_EQ(B[1].X, 650 + 100); // after the patrol's far end
    // After the building a helicopter may come again.
    ACROSS = 100;
    make_level_drawing({pick(0, 80), pick(100, 360), pick(HELICOPTER, 3), pick(0, 3), pick(0, 3),
                        pick(0, 50), pick(0, 5)});
    EXPECT_EQ(MAKELEVEL_PO, 'H');
    EXPECT_EQ(WHICHH, 2);
}

struct LightSlotCase {
    int light_x; // where the slot's light stands
    int across;  // the camera
    bool moved;  // whether the new roof takes the light
};

class LevelLightSlotTest : public LevelTest, public ::testing::WithParamInterface<LightSlotCase> {};

TEST_P(LevelLightSlotTest, ALightMovesOnlyWhenItsSlotIsMoreThan500PixelsBehind) {
    const LightSlotCase c = GetParam();
    ACROSS = static_cast<int16>(c.across);
    PROGRESS = static_cast<int16>(c.across + 100);
    R[4].X = static_cast<int16>(c.light_x);
    std::vector<float> script = {pick(0, 80),  pick(100, 360), pick(BUILDING_KIND, 3),
                                 pick(0, 220), pick(0, 5),     pick(3, 4)};
    if (c.moved) script.insert(script.end(), {0.0f, 0.0f});
    draws_.values = script;
    MAKELEVEL();
    EXPECT_EQ(draws_.used, script.size());
    if (c.moved) {
        EXPECT_EQ(R[4].X, B[1].X + 20);
        EXPECT_EQ(R[4].C, B[1].C);
    } else {
        EXPECT_EQ(R[4].X, c.light_x);
        EXPECT_EQ(R[4].C, 0);
    }
}

// In the first game every light stands at 0, so none is placed before the camera
// has passed 500; in a later game the lights stand where the last game left them.
INSTANTIATE_TEST_SUITE_P(Slots, LevelLightSlotTest,
                         ::testing::Values(LightSlotCase{0, 0, false}, LightSlotCase{0, 500, false},
                                           LightSlotCase{0, 501, true},
                                           LightSlotCase{29000, 29500, false},
                                           LightSlotCase{29000, 29501, true},
                                           LightSlotCase{-40, 459, false},
                                           LightSlotCase{-40, 461, true}));

struct LightPlaceCase {
    float width_draw;
    int width;
    float offset_draw;
    int offset; // from the building's left wall
};

class LevelLightPlaceTest : public LevelTest,
                            public ::testing::WithParamInterface<LightPlaceCase> {};

TEST_P(LevelLightPlaceTest, ALightStandsAtLeast20PixelsFromEitherWall) {
    const LightPlaceCase c = GetParam();
    ACROSS = 1000;
    make_level_drawing({pick(0, 80), pick(100, 360), pick(BUILDING_KIND, 3), c.width_draw,
                        pick(0, 5), pick(0, 4), c.offset_draw, just_below_one});
    ASSERT_EQ(B[1].W, c.width);
    EXPECT_EQ(R[1].X - B[1].X, c.offset);
    EXPECT_EQ(R[1].Y, B[1].Y - 24);
    EXPECT_GE(R[1].V, 0.02f);
    EXPECT_LT(R[1].V, 0.07f + 1e-6f);
}

// The narrowest building takes its light at 20..39, the widest at 20..258 (W - 21).
INSTANTIATE_TEST_SUITE_P(Widths, LevelLightPlaceTest,
                         ::testing::Values(LightPlaceCase{0.0f, 60, 0.0f, 20},
                                           LightPlaceCase{0.0f, 60, just_below_one, 39},
                                           LightPlaceCase{just_below_one, 279, 0.0f, 20},
                                           LightPlaceCase{just_below_one, 279, just_below_one,
                                                          258}));

TEST_F(LevelTest, BuildingSlotsAreReusedInTurnFromTheFirstItemOfAGame) {
    for (int i = 1; i <= R.size; ++i) R[i].X = 30000; // keep every light slot busy
    for (int n = 1; n <= 7; ++n) {
        ACROSS = wrap16(PROGRESS - 800);
        const int16 frontier = PROGRESS;
        make_level_drawing({pick(0, 80), pick(100, 360), pick(BUILDING_KIND, 3), pick(n, 220),
                            pick(0, 5), pick(0, 4)});
        const int slot = n <= 6 ? n : 1;
        ASSERT_EQ(WHICHB, slot) << "building " << n;
        EXPECT_EQ(B[slot].X, frontier + 100) << "building " << n;
        EXPECT_EQ(B[slot].W, 60 + n) << "building " << n;
        if (n == 6) {
            EXPECT_NE(B[6].X, 1) << "the sixth building replaces the start building";
        }
    }
    EXPECT_EQ(B[2].W, 62) << "the seventh building leaves slot 2 alone";
}

TEST_F(LevelTest, AfterTheEighthHelicopterSlotComesTheFirst) {
    NEWGAME = 0;
    MAKELEVEL_PO = 'B';
    WHICHH = 7;
    make_level_drawing({pick(0, 80), pick(100, 360), pick(HELICOPTER, 3), pick(0, 3), pick(0, 3),
                        pick(0, 50), pick(0, 5)});
    EXPECT_EQ(WHICHH, 8);
    MAKELEVEL_PO = 'B';
    const int16 frontier = PROGRESS;
    make_level_drawing({pick(0, 80), pick(100, 360), pick(HELICOPTER, 3), pick(0, 3), pick(0, 3),
                        pick(0, 50), pick(0, 5)});
    EXPECT_EQ(WHICHH, 1);
    EXPECT_EQ(H[1].MINX, frontier + 100);
}

// Counts of what a long run made, so the run cannot pass without making anything.
struct RunTally {
    int buildings = 0;
    int helicopters = 0;
    int lights = 0;
};

// Checks the item the last call made, against the frontier and height before it.
void check_new_item(int16 old_frontier, int16 old_height, char old_kind, RunTally& tally) {
    int16 left = 0;
    int16 height = 0;
    if (MAKELEVEL_PO == 'B') {
        const BUILDING& b = B[WHICHB];
        left = b.X;
        height = b.Y;
        EXPECT_GE(b.W, 60);
        EXPECT_LE(b.W, 279);
        EXPECT_GE(b.C, 9);
        EXPECT_LE(b.C, 13);
        EXPECT_EQ(PROGRESS, b.X + b.W);
        ++tally.buildings;
    } else {
        ASSERT_EQ(MAKELEVEL_PO, 'H');
        EXPECT_NE(old_kind, 'H') << "two helicopters in a row";
        const HELECOPTER& h = H[WHICHH];
        left = h.MINX;
        height = h.Y;
        EXPECT_GE(h.X, h.MINX);
        EXPECT_LE(h.X, h.MAXX);
        EXPECT_GE(h.Y, h.MINY);
        EXPECT_LE(h.Y, h.MAXY);
        EXPECT_LE(h.MAXY, 459);
        EXPECT_LE(h.MAXX - h.MINX, 449);
        EXPECT_GE(h.C, 9);
        EXPECT_LE(h.C, 13);
        EXPECT_EQ(PROGRESS, h.MAXX);
        ++tally.helicopters;
    }
    EXPECT_GE(left - old_frontier, 100);
    EXPECT_LE(left - old_frontier, 179);
    EXPECT_GE(height, 80);
    EXPECT_LE(height, 439);
    EXPECT_GE(height, old_height - 100);
}

// Every light stands on the roof of one of the buildings in the table.
void check_lights_on_roofs(RunTally& tally, const std::array<RESCUELIGHT, 4>& before) {
    for (int i = 1; i <= R.size; ++i) {
        const RESCUELIGHT& r = R[i];
        const RESCUELIGHT& old = before[static_cast<std::size_t>(i - 1)];
        if (r.X == old.X && r.C == old.C && r.Y == old.Y) continue;
        ++tally.lights;
        const BUILDING& b = B[WHICHB];
        EXPECT_EQ(MAKELEVEL_PO, 'B');
        EXPECT_GE(r.X, b.X + 20);
        EXPECT_LE(r.X, b.X + b.W - 21);
        EXPECT_EQ(r.Y, b.Y - 24);
        EXPECT_EQ(r.C, b.C);
        EXPECT_GE(r.V, 0.02f);
        EXPECT_LE(r.V, 0.07f);
    }
}

TEST_F(LevelTest, ALongSeededRunKeepsEveryItemInItsRanges) {
    install_random_source(nullptr);
    builtin_generator().reseed(20240611);
    RunTally tally;
    // Three games in a row: the lights keep their places from one game to the next.
    for (int game = 0; game < 3; ++game) {
        start_game_state();
        for (int pass = 0; pass < 3300 && !HasFatalFailure(); ++pass) {
            ACROSS = static_cast<int16>(pass * 9); // the camera reaches 29700
            const int16 frontier = PROGRESS;
            const int16 height = NEWGAME ? int16{300} : MAKELEVEL_PY;
            const char kind = NEWGAME ? ' ' : MAKELEVEL_PO;
            std::array<RESCUELIGHT, 4> lights{};
            for (int i = 1; i <= R.size; ++i) lights[static_cast<std::size_t>(i - 1)] = R[i];
            MAKELEVEL();
            if (PROGRESS == frontier) {
                EXPECT_LT(ACROSS + 800, PROGRESS) << "no item made while the city was near";
                continue;
            }
            EXPECT_GT(PROGRESS, frontier);
            check_new_item(frontier, height, kind, tally);
            check_lights_on_roofs(tally, lights);
            EXPECT_LE(PROGRESS, ACROSS + 800 + 179 + 449) << "at most one item beyond the mark";
        }
        EXPECT_GE(PROGRESS, ACROSS + 800);
    }
    EXPECT_GT(tally.buildings, 150);
    EXPECT_GT(tally.helicopters, 30);
    EXPECT_GT(tally.lights, 20);
    // After a building a helicopter follows one time in three.
    EXPECT_NEAR(static_cast<double>(tally.helicopters) / tally.buildings, 1.0 / 3.0, 0.08);
}

} // namespace
} // namespace trevlo
