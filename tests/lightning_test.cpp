// Lightning: the shape of a bolt, arming over a building, the strike and its
// explosion, vanishing, the scrolled-away test, and erasing that leaves no trace.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "frame/lightning.h"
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

constexpr int YELLOW = 14;
constexpr int WHITE = 15;
// A first draw that keeps arming away this frame (INT(0.5 * 64) = 32).
constexpr float NO_ARMING = 0.5f;
// A strike draw that does not strike (INT(0.5 * 4) = 2), and one that does.
constexpr float NO_STRIKE = 0.5f;
constexpr float STRIKE = 0.0f;

bool blank(const ScreenBuffer& s) {
    return probe::lit_pixels(s).empty();
}

class LightningTest : public testing::StageTest {
  protected:
    // One frame as the frame driver hands it over: the camera and shake now on the
    // screen become the previous frame's, then take new values.
    void run_frame(std::initializer_list<float> draws, int16 across, int16 shakex = 0,
                   int16 shakey = 0) {
        probe::hand_over_camera(across, shakex, shakey);
        random_.script(draws);
        lightning_stage();
        EXPECT_TRUE(random_.all_used()) << random_.used << " of " << random_.values.size();
    }

    // The picture a frame left on the screen: every active bolt traced with the
    // camera and shake of now.
    void show_bolts_as_drawn() {
        PACROSS = ACROSS;
        PSHAKEX = SHAKEX;
        PSHAKEY = SHAKEY;
        for (int i = 1; i <= L.size; ++i)
            if (L[i].D > 0) trace_bolt(L[i], ACROSS, SHAKEX, SHAKEY, L[i].C);
    }

    // The active bolts as they are now, alone on an empty screen.
    ScreenBuffer fresh_bolts() {
        const ScreenBuffer shown = screen();
        clear_screen();
        for (int i = 1; i <= L.size; ++i)
            if (L[i].D > 0) trace_bolt(L[i], ACROSS, SHAKEX, SHAKEY, L[i].C);
        const ScreenBuffer fresh = screen();
        screen() = shown;
        return fresh;
    }
};

struct Line {
    int x0, y0, x1, y1;
};

// The example bolt: roof at 300, starting at world 200, first run 90, strands 60
// apart, seen with the camera at 100.
void set_example_bolt() {
    B[1] = {150, 300, 200, 9};
    L[1] = {200, 60, YELLOW, 1, 90};
}

TEST_F(LightningTest, TheExampleBoltIsTracedAsItsSixLines) {
    set_example_bolt();
    trace_bolt(L[1], 100, 0, 0, YELLOW);
    const ScreenBuffer traced = screen();

    const std::vector<Line> lines = {
        {100, 0, 190, 100},   {160, 0, 205, 100},   // segment 0
        {190, 100, 130, 200}, {205, 100, 133, 200}, // segment 1
        {130, 200, 170, 300}, {133, 200, 170, 300}, // segment 2
    };
    for (const Line& l : lines)
        for (const probe::Spot p : probe::reference_line(l.x0, l.y0, l.x1, l.y1))
            EXPECT_EQ(traced.at(p.x, p.y), YELLOW)
                << l.x0 << "," << l.y0 << " " << p.x << "," << p.y;
    clear_screen();
    for (const Line& l : lines) draw_line(at(l.x0, l.y0), at(l.x1, l.y1), YELLOW);
    EXPECT_EQ(differing_pixels(traced, screen()), 0) << "nothing but the six lines";
    EXPECT_EQ(LX, 270) << "the world x where the first strand ends";
    EXPECT_EQ(D, 300) << "the loop stops after the third segment";
}

TEST_F(LightningTest, AStrikeExplodesOnTheRoofWhereTheFirstStrandEnds) {
    set_example_bolt();
    ACROSS = 100;
    run_frame({NO_ARMING, STRIKE}, 100);
    EXPECT_EQ(L[1].C, WHITE);
    EXPECT_EQ(WHICHQ, 1);
    EXPECT_EQ(Q[1].X, 270);
    EXPECT_EQ(Q[1].Y, 300);
    EXPECT_EQ(Q[1].D, 0);
    EXPECT_EQ(Q[1].C, 14);
    // Traced before it struck: white only from the next frame on.
    EXPECT_GT(probe::count_colour(YELLOW), 0);
    EXPECT_EQ(probe::count_colour(WHITE), 0);
}

TEST_F(LightningTest, ArmingOverAnEmptyBuildingSlotLeavesTheBoltSlotFreeWithItsNewValues) {
    B[4] = {1000, 200, 150, 0};
    ACROSS = 900;
    // Arm; slot 1; building INT(0.5 * 6) + 1 = 4; run INT(0.25 * 60) + 60 = 75;
    // start 1000 + INT(0.5 * 75) = 1037; no draw for the strands' distance.
    run_frame({0.0f, 0.0f, 0.5f, 0.25f, 0.5f}, 900);
    EXPECT_EQ(L[1].D, 0);
    EXPECT_EQ(L[1].B, 4);
    EXPECT_EQ(L[1].C, YELLOW);
    EXPECT_EQ(L[1].V, 75);
    EXPECT_EQ(L[1].X, 1037);
    EXPECT_TRUE(blank(screen()));
}

TEST_F(LightningTest, ABoltArmedOverANarrowBuildingStartsLeftOfItAndIsDrawnAtOnce) {
    B[2] = {1000, 250, 60, 11};
    ACROSS = 900;
    // Arm; slot 2; building 2; run INT(0.7 * 60) + 60 = 102; the start draw gives
    // INT(0.01 * (60 - 102)) = INT(-0.42) = -1 (rounded down, not towards 0);
    // distance INT(0.5 * 50) + 50 = 75; then the strike draw of its first trace.
    run_frame({0.0f, 0.5f, 0.2f, 0.7f, 0.01f, 0.5f, NO_STRIKE}, 900);
    EXPECT_EQ(L[2].B, 2);
    EXPECT_EQ(L[2].V, 102);
    EXPECT_EQ(L[2].X, 999);
    EXPECT_EQ(L[2].D, 75);
    EXPECT_EQ(L[2].C, YELLOW);
    EXPECT_EQ(L[1].D, 0) << "the other slot is untouched";
    EXPECT_EQ(differing_pixels(screen(), fresh_bolts()), 0);
    EXPECT_GT(probe::count_colour(YELLOW), 0);
}

TEST_F(LightningTest, NoArmingWithoutItsOneIn64Chance) {
    B[1] = {1000, 200, 150, 9};
    run_frame({1.0f / 64}, 900); // INT(1.0) = 1
    EXPECT_EQ(L[1].D, 0);
    EXPECT_EQ(L[2].D, 0);
    EXPECT_EQ(L[1].C, 0);
}

struct ScrollCase {
    int16 width;
    bool freed;
};

void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << "building right edge + 100 = " << c.width + 100 << " with the camera at 1000";
}

class ScrolledAwayTest : public LightningTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrolledAwayTest, ABusySlotIsFreedOnceItsBuildingLiesOver100PixelsLeftNotErased) {
    const ScrollCase c = GetParam();
    B[3] = {0, 300, c.width, 10};
    // The bolt itself in view, so an erase would show.
    L[1] = {1200, 60, YELLOW, 3, 90};
    ACROSS = 1000;
    show_bolts_as_drawn();
    const ScreenBuffer before = screen();
    if (c.freed) {
        run_frame({0.0f, 0.0f}, 1000); // arm; slot 1: busy
        EXPECT_EQ(L[1].D, 0);
    } else {
        run_frame({0.0f, 0.0f, NO_STRIKE}, 1000);
        EXPECT_EQ(L[1].D, 60);
    }
    EXPECT_EQ(differing_pixels(screen(), before), 0);
    EXPECT_GT(probe::count_colour(YELLOW), 0);
}

INSTANTIATE_TEST_SUITE_P(Edges, ScrolledAwayTest,
                         ::testing::Values(ScrollCase{898, true}, ScrollCase{899, true},
                                           ScrollCase{900, false}, ScrollCase{1200, false}));

struct DrawCase {
    const char* what;
    int16 colour;
    std::vector<float> draws; // after the arming draw
    bool gone;
};

void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.what;
}

class BoltDrawsTest : public LightningTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(BoltDrawsTest, AWhiteBoltMayVanishAfterItsEraseAndEveryTracedBoltDrawsForAStrike) {
    const DrawCase c = GetParam();
    B[1] = {150, 300, 200, 9};
    L[1] = {200, 60, c.colour, 1, 90};
    ACROSS = 100;
    show_bolts_as_drawn();
    PACROSS = ACROSS;
    random_.values = {NO_ARMING};
    random_.values.insert(random_.values.end(), c.draws.begin(), c.draws.end());
    random_.used = 0;
    lightning_stage();
    EXPECT_TRUE(random_.all_used());
    EXPECT_EQ(L[1].D == 0, c.gone);
    if (c.gone) {
        EXPECT_TRUE(blank(screen())) << "erased before it vanished";
    } else {
        // Traced in the colour it had before the strike draw.
        const ScreenBuffer shown = screen();
        clear_screen();
        trace_bolt(L[1], 100, 0, 0, c.colour);
        EXPECT_EQ(differing_pixels(shown, screen()), 0);
    }
    EXPECT_EQ(WHICHQ, c.colour == YELLOW && c.draws.back() == STRIKE ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoltDrawsTest,
    ::testing::Values(
        DrawCase{"white, vanishing draw 0: no strike draw", WHITE, {0.0f}, true},
        DrawCase{"white, vanishing draw 1: a strike draw that changes nothing",
                 WHITE,
                 {1.0f / 6 + 0.001f, STRIKE},
                 false},
        DrawCase{"yellow: no vanishing draw, a strike draw that misses", YELLOW, {0.25f}, false},
        DrawCase{"yellow: no vanishing draw, a strike", YELLOW, {STRIKE}, false}));

class BoltLifeTest : public LightningTest, public ::testing::WithParamInterface<int16> {};

TEST_P(BoltLifeTest, ABoltBuildsUpStrikesOnceTurnsWhiteAndVanishesWithOrWithoutParticles) {
    QON = GetParam();
    B[1] = {150, 300, 200, 9};
    L[1] = {200, 60, YELLOW, 1, 90};
    run_frame({NO_ARMING, NO_STRIKE}, 100);
    run_frame({NO_ARMING, NO_STRIKE}, 107, 3, -2);
    EXPECT_EQ(L[1].C, YELLOW);
    run_frame({NO_ARMING, STRIKE}, 114, -2, 1);
    EXPECT_EQ(L[1].C, WHITE);
    EXPECT_EQ(probe::count_colour(WHITE), 0);
    run_frame({NO_ARMING, 0.5f, STRIKE}, 121);
    EXPECT_EQ(L[1].C, WHITE);
    EXPECT_GT(probe::count_colour(WHITE), 0);
    EXPECT_EQ(probe::count_colour(YELLOW), 0);
    run_frame({NO_ARMING, 0.0f}, 128, 1, 1);
    EXPECT_EQ(L[1].D, 0);
    EXPECT_TRUE(blank(screen()));
    if (QON != 0) {
        EXPECT_EQ(WHICHQ, 1) << "one explosion, at the strike";
        EXPECT_EQ(Q[1].X, 270);
        EXPECT_EQ(Q[1].C, 14);
    } else {
        EXPECT_EQ(WHICHQ, 0);
        EXPECT_EQ(Q[1].C, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Particles, BoltLifeTest, ::testing::Values(int16{-1}, int16{0}));

TEST_F(LightningTest, EveryGeneratedRoofGetsThreeSegmentsEndingAtTheRoofOrUpToTwoAbove) {
    for (int16 roof = 80; roof <= 439; ++roof) {
        B[1] = {0, roof, 200, 9};
        L[1] = {100, 99, YELLOW, 1, 119};
        clear_screen();
        trace_bolt(L[1], 0, 0, 0, YELLOW);
        const int h = roof / 3;
        EXPECT_EQ(D, 3 * h) << "three segments, from 0, h and 2h; roof " << roof;
        EXPECT_LE(3 * h, roof);
        EXPECT_GE(3 * h, roof - 2);
        const probe::Bounds b = probe::lit_bounds();
        EXPECT_EQ(b.top, 0);
        EXPECT_EQ(b.bottom, 3 * h) << "roof " << roof;
        // Right 119, left 79, right 52: both strands end at 192, one pixel apart.
        EXPECT_EQ(LX, 192);
        // Both strands come in from the left.
        EXPECT_NE(screen().at(192, 3 * h), 0) << "roof " << roof;
        EXPECT_NE(screen().at(193, 3 * h), 0) << "roof " << roof;
        for (int x = 194; x < SCREEN_WIDTH; ++x)
            ASSERT_EQ(screen().at(x, 3 * h), 0) << "roof " << roof << ", x " << x;
    }
}

TEST_F(LightningTest, ErasingLeavesNoTraceAsTheCameraScrollsAndThePictureShakes) {
    B[1] = {300, 300, 200, 9};
    L[1] = {320, 60, YELLOW, 1, 90};
    B[2] = {700, 200, 250, 10};
    L[2] = {720, 99, WHITE, 2, 119};
    const int16 shakex[] = {0, 8, -6, 5, -4, 3, -2, 0, 0, 7, -7, 1};
    const int16 shakey[] = {0, -8, 6, 4, -5, 2, 1, 0, 3, -6, 5, 0};
    for (int n = 0; n < 36; ++n) {
        // Yellow bolt: a missed strike; white bolt: stays, then a strike draw.
        run_frame({NO_ARMING, NO_STRIKE, 0.5f, NO_STRIKE}, static_cast<int16>(7 * n),
                  shakex[n % 12], shakey[n % 12]);
        const ScreenBuffer fresh = fresh_bolts();
        ASSERT_GT(probe::lit_pixels(fresh).size(), 0u);
        EXPECT_EQ(differing_pixels(screen(), fresh), 0) << "frame " << n;
    }
}

} // namespace
} // namespace trevlo
