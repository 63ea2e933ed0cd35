// The bonuses: their pictures, the reach of the ball, the three effects and their
// limits, renewal one slot at a time, explosions, and erasing that leaves no trace.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "frame/bonuses.h"
#include "numeric/numeric.h"
#include "picture/screen.h"
#include "picture/text.h"
#include "platform/random.h"
#include "support/headless_fixture.h"
#include "support/screen_probe.h"
#include "support/scripted_random.h"
#include "support/stage_fixture.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

using probe::differing_pixels;

using probe::Bounds;

// Random numbers that pick slot 1 or slot 2 on the slot draw.
constexpr float SLOT_1 = 0.0f;
constexpr float SLOT_2 = 0.5f;

class BonusesTest : public testing::StageTest {
  protected:
    void SetUp() override {
        StageTest::SetUp();
        SIZE = 18;
        BOUNCEPOWER = 14;
        // The ball far from every bonus unless a test moves it.
        X = 320;
        Y = 460;
    }

    // One frame as the frame driver hands it over: the camera and shake now on the
    // screen become the previous frame's, then take new values.
    void run_frame(int16 across, int16 shakex = 0, int16 shakey = 0) {
        probe::hand_over_camera(across, shakex, shakey);
        bonuses_stage();
    }
    // A frame at the same camera and shake, with the slot draw falling on a slot
    // that is busy and in view, so nothing is renewed.
    void still_frame(float slot = SLOT_1) {
        random_.script({slot});
        run_frame(ACROSS, SHAKEX, SHAKEY);
        EXPECT_TRUE(random_.all_used());
    }
};

// The bonuses as they are now, alone on an empty screen.
ScreenBuffer fresh_bonuses() {
    const ScreenBuffer shown = screen();
    clear_screen();
    for (int i = 1; i <= E.size; ++i)
        draw_bonus(E[i].C, wrap16(E[i].X - ACROSS + SHAKEX), wrap16(E[i].Y + SHAKEY),
                   bonus_colour(E[i].C));
    const ScreenBuffer fresh = screen();
    screen() = shown;
    return fresh;
}

struct PictureCase {
    int16 kind;
    int colour;
    Bounds bounds;                  // relative to the centre
    int pixels;                     // how many pixels the picture has
    std::vector<probe::Spot> lit;   // relative to the centre
    std::vector<probe::Spot> blank; // relative to the centre
};

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << "kind " << c.kind;
}

class BonusPictureTest : public BonusesTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(BonusPictureTest, EachKindIsDrawnInItsColourAroundItsCentre) {
    const PictureCase c = GetParam();
    E[1] = {250, 100, c.kind};
    E[2] = {900, 100, 1}; // beyond the right edge
    ACROSS = 50;
    SHAKEX = 3;
    SHAKEY = -2;
    still_frame();
    const int cx = 250 - 50 + 3, cy = 100 - 2;

    const Bounds b = probe::lit_bounds();
    EXPECT_EQ(b.left - cx, c.bounds.left);
    EXPECT_EQ(b.top - cy, c.bounds.top);
    EXPECT_EQ(b.right - cx, c.bounds.right);
    EXPECT_EQ(b.bottom - cy, c.bounds.bottom);
    EXPECT_EQ(probe::count_colour(c.colour), c.pixels) << "one colour only";
    EXPECT_EQ(static_cast<int>(probe::lit_pixels().size()), c.pixels);
    for (const probe::Spot p : c.lit)
        EXPECT_EQ(screen().at(cx + p.x, cy + p.y), c.colour) << p.x << ", " << p.y;
    for (const probe::Spot p : c.blank)
        EXPECT_EQ(screen().at(cx + p.x, cy + p.y), 0) << p.x << ", " << p.y;
    EXPECT_EQ(bonus_colour(c.kind), c.colour);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BonusPictureTest,
    ::testing::Values(
        // Grow: rings of radius 4 and 8, the middle and the gap between them empty.
        PictureCase{1,
                    13,
                    {-8, -8, 8, 8},
                    24 + 44,
                    {{4, 0}, {-4, 0}, {0, 4}, {8, 0}, {0, -8}},
                    {{0, 0}, {6, 0}, {0, -6}}},
        // Energy: three caps one radian either side of 12 o'clock, 4 rows apart;
        // nothing below the lowest cap's ends.
        PictureCase{
            2, 11, {-7, -12, 7, 0}, 45, {{0, -12}, {0, -8}, {0, -4}}, {{0, 0}, {0, -2}, {8, -4}}},
        // Shield: squares of half-width 2, 5 and 8, 8k pixels each.
        PictureCase{3,
                    12,
                    {-8, -8, 8, 8},
                    16 + 40 + 64,
                    {{2, 2}, {-5, 0}, {8, -8}, {0, 5}},
                    {{0, 0}, {3, 0}, {0, -7}}}));

// The ball 18 pixels in radius takes a bonus whose centre is less than 26 pixels
// from its own.
struct ReachCase {
    int16 dx, dy;
    bool taken;
};

TEST_F(BonusesTest, TheBallTakesABonusStrictlyInsideItsRadiusPlusEight) {
    const std::vector<ReachCase> cases = {
        {26, 0, false},  {25, 0, true},   {0, -26, false},
        {0, 25, true},   {10, 24, false}, // 26 exactly
        {18, 18, true},                   // 25.46
        {18, 19, false},                  // 26.17
        {-7, -24, true},                  // 25
    };
    for (const int16 going : {int16{0}, int16{-1}}) {
        for (const ReachCase c : cases) {
            clear_screen();
            GOING = going;
            SIZE = 18;
            E[1] = {wrap16(X + c.dx), wrap16(Y + c.dy), GROW_BONUS};
            E[2] = {100, 100, SHIELD_BONUS};
            still_frame(SLOT_2);
            const bool taken = E[1].C == 0;
            EXPECT_EQ(taken, c.taken) << c.dx << ", " << c.dy << (going ? " running" : " stopped");
            EXPECT_EQ(SIZE, c.taken ? 21 : 18);
            EXPECT_EQ(probe::count_colour(13) > 0, !c.taken) << "a taken bonus is not drawn";
            EXPECT_GT(probe::count_colour(12), 0) << "the other bonus is drawn";
        }
    }
}

struct EffectCase {
    int16 kind;
    int16 size;
    float energy;
    int16 cheat, shield;
    int16 size_after;
    float energy_after;
    int16 shield_after;
};

void PrintTo(const EffectCase& c, std::ostream* os) {
    *os << "kind " << c.kind << ", size " << c.size << ", energy " << c.energy << ", cheat "
        << c.cheat << ", shield " << c.shield;
}

class BonusEffectTest : public BonusesTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(BonusEffectTest, ABonusChangesTheBallAtOnceWithinItsLimit) {
    const EffectCase c = GetParam();
    SIZE = c.size;
    BOUNCEPOWER = c.energy;
    CHEAT = c.cheat;
    I = c.shield;
    E[1] = {X, Y, c.kind};
    E[2] = {100, 100, GROW_BONUS};
    still_frame(SLOT_2);
    EXPECT_EQ(E[1].C, 0);
    EXPECT_EQ(SIZE, c.size_after);
    EXPECT_EQ(BOUNCEPOWER, c.energy_after);
    EXPECT_EQ(I, c.shield_after);
    EXPECT_EQ(POINTS, 0) << "bonuses give no points";
}

INSTANTIATE_TEST_SUITE_P(
    Limits, BonusEffectTest,
    ::testing::Values(EffectCase{GROW_BONUS, 18, 14, 0, 0, 21, 14, 0},
                      EffectCase{GROW_BONUS, 37, 14, 0, 0, 40, 14, 0},
                      EffectCase{GROW_BONUS, 38, 14, 0, 0, 40, 14, 0},
                      EffectCase{GROW_BONUS, 60, 22, -1, 0, 40, 22, 0}, // cheat's own size too
                      EffectCase{ENERGY_BONUS, 18, 14, 0, 0, 18, 17, 0},
                      EffectCase{ENERGY_BONUS, 18, 17, 0, 0, 18, 20, 0},
                      EffectCase{ENERGY_BONUS, 18, 18, 0, 0, 18, 20, 0},
                      EffectCase{ENERGY_BONUS, 60, 22, -1, 0, 60, 25, 0}, // no limit in cheat mode
                      EffectCase{SHIELD_BONUS, 18, 14, 0, 0, 18, 14, -1},
                      EffectCase{SHIELD_BONUS, 18, 14, 0, -1, 18, 14, -1}));

TEST_F(BonusesTest, ATakenBonusExplodesInItsColourAtItsCentre) {
    for (const int16 kind : {GROW_BONUS, ENERGY_BONUS, SHIELD_BONUS}) {
        reset_world();
        QON = -1;
        SIZE = 18;
        BOUNCEPOWER = 14;
        X = 320;
        Y = 240;
        I = -1; // a shield taken while shielded: only the explosion shows it
        E[2] = {wrap16(X + 3), wrap16(Y - 4), kind};
        still_frame(SLOT_2);
        EXPECT_EQ(WHICHQ, 1) << "kind " << kind;
        EXPECT_EQ(Q[1].X, X + 3);
        EXPECT_EQ(Q[1].Y, Y - 4);
        EXPECT_EQ(Q[1].D, 0);
        EXPECT_EQ(Q[1].C, bonus_colour(kind));
    }
}

TEST_F(BonusesTest, BothBonusesCanBeTakenInOneFrameTheGrowthReachingTheSecond) {
    X = 320;
    Y = 240;
    // 25 pixels off: within 18 + 8. The second is 27 off: out of reach of radius 18,
    // within reach of the radius 21 the first one gives.
    E[1] = {wrap16(X + 25), Y, GROW_BONUS};
    E[2] = {X, wrap16(Y - 27), ENERGY_BONUS};
    const int16 ball_x = X;
    X = -1000; // out of reach while both are drawn
    still_frame();
    ASSERT_GT(probe::count_colour(13), 0);
    ASSERT_GT(probe::count_colour(11), 0);
    X = ball_x;
    random_.script({SLOT_1});
    run_frame(0, 6, -5); // a shake: each is erased where it was drawn
    EXPECT_TRUE(random_.all_used());
    EXPECT_EQ(E[1].C, 0);
    EXPECT_EQ(E[2].C, 0);
    EXPECT_EQ(SIZE, 21);
    EXPECT_EQ(BOUNCEPOWER, 17);
    EXPECT_EQ(probe::lit_pixels().size(), 0u) << "both erased, neither drawn";
    // One explosion each, in slot order.
    EXPECT_EQ(WHICHQ, 2);
    EXPECT_EQ(Q[1].X, X + 25);
    EXPECT_EQ(Q[1].C, 13);
    EXPECT_EQ(Q[2].Y, Y - 27);
    EXPECT_EQ(Q[2].C, 11);
}

TEST_F(BonusesTest, TheFirstSlotIsTestedBeforeTheSecondGrowsTheBall) {
    X = 320;
    Y = 240;
    E[1] = {X, wrap16(Y - 27), ENERGY_BONUS};
    E[2] = {wrap16(X + 25), Y, GROW_BONUS};
    still_frame();
    EXPECT_EQ(E[1].C, ENERGY_BONUS) << "tested with radius 18";
    EXPECT_EQ(E[2].C, 0);
    EXPECT_EQ(SIZE, 21);
    EXPECT_EQ(BOUNCEPOWER, 14);
}

TEST_F(BonusesTest, WithoutParticlesATakenBonusJustVanishes) {
    QON = 0;
    X = 320;
    Y = 240;
    E[1] = {X, Y, SHIELD_BONUS};
    E[2] = {wrap16(X + 10), Y, GROW_BONUS};
    still_frame();
    EXPECT_EQ(E[1].C, 0);
    EXPECT_EQ(E[2].C, 0);
    EXPECT_EQ(I, -1);
    EXPECT_EQ(SIZE, 21);
    EXPECT_EQ(WHICHQ, 0);
    for (int i = 1; i <= Q.size; ++i) EXPECT_EQ(Q[i].C, 0) << i;
    EXPECT_EQ(probe::lit_pixels().size(), 0u);
}

TEST_F(BonusesTest, AnEmptySlotIsNeitherErasedNorTakenNorDrawn) {
    probe::fill_screen(7);
    X = 320;
    Y = 240;
    E[1] = {X, Y, 0}; // under the ball
    E[2] = {100, 100, ENERGY_BONUS};
    random_.script({SLOT_2});
    run_frame(0, 4, -4); // the busy slot moves; only its own pixels change
    EXPECT_EQ(SIZE, 18);
    EXPECT_EQ(WHICHQ, 0);
    for (int y = 200; y < 280; ++y)
        for (int x = 280; x < 360; ++x) ASSERT_EQ(screen().at(x, y), 7) << x << ", " << y;
}

// The slot draw is always made; only a taken slot or one left more than 80 pixels
// behind the left edge draws X, Y and the kind, in that order.
struct RenewalCase {
    const char* name;
    EXTRA before; // slot 2, X relative to the camera
    std::vector<float> draws;
    EXTRA after; // X relative to the camera
};

void PrintTo(const RenewalCase& c, std::ostream* os) {
    *os << c.name;
}

class BonusRenewalTest : public BonusesTest, public ::testing::WithParamInterface<RenewalCase> {};

TEST_P(BonusRenewalTest, OnlyTheChosenSlotIsRenewedWithItsDrawsInOrder) {
    const RenewalCase c = GetParam();
    constexpr int16 across = 1000;
    ACROSS = across;
    E[1] = {wrap16(across + 100), 50, GROW_BONUS};
    E[2] = {wrap16(across + c.before.X), c.before.Y, c.before.C};
    random_.values = c.draws;
    random_.used = 0;
    run_frame(across);
    EXPECT_TRUE(random_.all_used()) << "drew " << random_.used << " of " << c.draws.size();
    EXPECT_EQ(E[2].X - across, c.after.X);
    EXPECT_EQ(E[2].Y, c.after.Y);
    EXPECT_EQ(E[2].C, c.after.C);
    EXPECT_EQ(E[1].C, GROW_BONUS);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, BonusRenewalTest,
    ::testing::Values(
        RenewalCase{"busy and in view", {300, 200, 3}, {SLOT_2}, {300, 200, 3}},
        // X from the first draw (0.2 * 150 = 30), Y from the second (0.75 * 480 = 360),
        // the kind from the third (INT(0.4 * 3) + 1 = 2).
        RenewalCase{"taken", {300, 200, 0}, {SLOT_2, 0.2f, 0.75f, 0.4f}, {680, 360, 2}},
        RenewalCase{
            "taken, far end", {300, 200, 0}, {SLOT_2, 0.9999f, 0.9999f, 0.9999f}, {799, 479, 3}},
        RenewalCase{"taken, near end", {300, 200, 0}, {SLOT_2, 0.0f, 0.0f, 0.0f}, {650, 0, 1}},
        RenewalCase{"81 behind", {-81, 200, 2}, {SLOT_2, 0.5f, 0.5f, 0.0f}, {725, 240, 1}},
        RenewalCase{"80 behind stays", {-80, 200, 2}, {SLOT_2}, {-80, 200, 2}},
        RenewalCase{"the other slot chosen", {300, 200, 0}, {SLOT_1}, {300, 200, 0}}));

TEST_F(BonusesTest, ARenewedBonusIsErasedAtItsNewPlaceWhereNothingWasDrawn) {
    X = 320;
    Y = 240;
    E[1] = {wrap16(X + 5), Y, GROW_BONUS};
    E[2] = {100, 100, ENERGY_BONUS};
    still_frame(SLOT_2); // the grow bonus is taken and erased
    ASSERT_EQ(E[1].C, 0);
    const ScreenBuffer before = screen();
    random_.script({SLOT_1, 0.0f, 0.5f, 0.5f});
    run_frame(ACROSS);
    EXPECT_TRUE(random_.all_used());
    EXPECT_EQ(E[1].C, ENERGY_BONUS);
    EXPECT_EQ(E[1].X, 650);
    EXPECT_EQ(differing_pixels(screen(), before), 0);
}

TEST_F(BonusesTest, ErasingLeavesNoTraceAsTheCameraScrollsAndTheScreenShakes) {
    struct Shake {
        int16 x, y;
    };
    const std::vector<Shake> shakes = {{0, 0}, {83, -40}, {-69, 12},  {5, -3}, {-8, 8},
                                       {1, 0}, {0, 0},    {-40, -77}, {0, 0},  {3, 2}};
    for (const auto& kinds : {std::vector<int16>{1, 2}, {3, 1}, {2, 3}}) {
        clear_screen();
        ACROSS = 0;
        SHAKEX = 0;
        SHAKEY = 0;
        E[1] = {400, 120, kinds[0]};
        E[2] = {520, 330, kinds[1]};
        random_.values.assign(30, SLOT_1);
        random_.used = 0;
        for (int frame = 0; frame < 30; ++frame) {
            const Shake s = shakes[frame % shakes.size()];
            // Some frames stand still, as stopped ones do.
            const int16 across = wrap16(ACROSS + (frame % 4 == 3 ? 0 : 7));
            run_frame(across, s.x, s.y);
        }
        EXPECT_TRUE(random_.all_used());
        EXPECT_EQ(differing_pixels(screen(), fresh_bonuses()), 0)
            << "kinds " << kinds[0] << ", " << kinds[1];
        EXPECT_GT(probe::lit_pixels().size(), 0u);
    }
}

} // namespace
} // namespace trevlo
