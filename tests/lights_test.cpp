// Rescue lights: the upright picture, the beam's chained lines, the lamp narrowing
// as the beam turns, the sweep turning back at the horizon, and erasing that leaves
// no trace.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "frame/lights.h"
#include "numeric/numeric.h"
#include "picture/screen.h"
#include "picture/text.h"
#include "support/headless_fixture.h"
#include "support/screen_probe.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

using probe::differing_pixels;
using probe::leftover_pixels;

constexpr int BEAM = 14;

class LightsTest : public testing::HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        open_screen();
    }

    // One frame as the frame driver hands it over: the camera and shake now on the
    // screen become the previous frame's, then take new values.
    void run_frame(int16 across, int16 shakex = 0, int16 shakey = 0) {
        probe::hand_over_camera(across, shakex, shakey);
        lights_stage();
    }
};

// The lights as they are now, alone on an empty screen.
ScreenBuffer fresh_lights() {
    const ScreenBuffer shown = screen();
    clear_screen();
    for (int i = 1; i <= R.size; ++i) {
        if (R[i].C <= 0) continue;
        draw_light_base(R[i], ACROSS, SHAKEX, SHAKEY, R[i].C);
        draw_lamp_and_beam(R[i], ACROSS, SHAKEX, SHAKEY, R[i].C, BEAM);
    }
    const ScreenBuffer fresh = screen();
    screen() = shown;
    return fresh;
}

TEST_F(LightsTest, AnUprightLightIsACircleOnItsBoxUnderAVerticalStrip) {
    R[1] = {1320, 300, ANGLE_UP, 0.0f, 11};
    ACROSS = 1000;
    run_frame(1000);
    const ScreenBuffer shown = screen();

    clear_screen();
    draw_box(at(304, 316), at(336, 324), 11); // 32 by 8, 16 to 24 below the centre
    draw_circle(at(320, 300), 16, 11);
    draw_box(at(315, -200), at(325, 300), BEAM); // 5 either side, 500 up
    EXPECT_EQ(differing_pixels(shown, screen()), 0);
    EXPECT_EQ(R[1].A, ANGLE_UP);
}

TEST_F(LightsTest, AnUprightBeamReaches500PixelsUp) {
    draw_beam(320, 700, ANGLE_UP, BEAM); // the lamp below the screen
    const ScreenBuffer shown = screen();
    clear_screen();
    draw_box(at(315, 200), at(325, 700), BEAM);
    EXPECT_EQ(differing_pixels(shown, screen()), 0);
    EXPECT_EQ(probe::lit_bounds(shown).top, 200);
}

TEST_F(LightsTest, EachBeamLineStartsWhereTheLastEndedWithItsOffsetRoundedFirst) {
    // Half a radian right of straight up. The offsets are (4.39, 2.40), (239.71,
    // -438.79), (-8.78, -4.79), (-239.71, 438.79) and (4.39, 2.40); each rounded
    // before it is added, so the path does not quite close (summing the exact
    // offsets would put the fourth corner at 316, not 315).
    const std::vector<probe::Spot> corners = {{320, 470}, {324, 472}, {564, 33},
                                              {555, 28},  {315, 467}, {319, 469}};
    draw_beam(320, 470, ANGLE_UP + 0.5f, BEAM);
    const ScreenBuffer shown = screen();
    EXPECT_EQ(graphics_cursor().x, 319);
    EXPECT_EQ(graphics_cursor().y, 469);
    clear_screen();
    for (std::size_t k = 0; k + 1 < corners.size(); ++k)
        draw_line(at(corners[k].x, corners[k].y), at(corners[k + 1].x, corners[k + 1].y), BEAM);
    EXPECT_EQ(differing_pixels(shown, screen()), 0);
}

struct LampCase {
    float angle;
    int width; // of the lamp, in pixels
};

void PrintTo(const LampCase& c, std::ostream* os) {
    *os << "angle " << c.angle;
}

class LampShapeTest : public LightsTest, public ::testing::WithParamInterface<LampCase> {};

TEST_P(LampShapeTest, TheLampKeepsItsHeightAndNarrowsAsTheBeamTurnsSideways) {
    const LampCase c = GetParam();
    R[2] = {320, 240, c.angle, 0.0f, 12};
    run_frame(0);
    // The lamp's rows above the base, where only the beam (colour 14) lies over it.
    probe::Bounds lamp{SCREEN_WIDTH, SCREEN_HEIGHT, -1, -1};
    for (int y = 240 - 20; y < 240 + 16; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (screen().at(x, y) == 12)
                lamp = {std::min(lamp.left, x), std::min(lamp.top, y), std::max(lamp.right, x),
                        std::max(lamp.bottom, y)};
    EXPECT_EQ(lamp.top, 240 - 16);
    EXPECT_EQ(lamp.width(), c.width);
    EXPECT_EQ(lamp.left + lamp.right, 2 * 320) << "centred on the lamp";
}

INSTANTIATE_TEST_SUITE_P(Angles, LampShapeTest,
                         ::testing::Values(LampCase{ANGLE_UP, 33}, LampCase{ANGLE_PI, 17},
                                           LampCase{ANGLE_TWO_PI, 17}));

struct TurnCase {
    float angle, speed;
};

void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << "angle " << c.angle << " speed " << c.speed;
}

class TurnTest : public LightsTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnTest, TheBeamPassesAHorizonByLessThanOneStepAndTurnsBackFromTheNextFrame) {
    const TurnCase c = GetParam();
    R[1] = {320, 300, c.angle, c.speed, 10};
    const float step = std::abs(c.speed);
    run_frame(0);
    const float passed = R[1].A;
    if (c.speed < 0) {
        EXPECT_LT(passed, ANGLE_PI);
        EXPECT_GT(passed, ANGLE_PI - step);
        EXPECT_EQ(R[1].V, step) << "turning right from now on";
    } else {
        EXPECT_GT(passed, ANGLE_TWO_PI);
        EXPECT_LT(passed, ANGLE_TWO_PI + step);
        EXPECT_EQ(R[1].V, -step) << "turning left from now on";
    }
    run_frame(0);
    EXPECT_EQ(R[1].A, passed + R[1].V) << "back towards the sky";
    EXPECT_EQ(std::abs(R[1].V), step);
}

INSTANTIATE_TEST_SUITE_P(Horizons, TurnTest,
                         ::testing::Values(TurnCase{3.16f, -0.03f}, TurnCase{3.15f, -0.069f},
                                           TurnCase{6.27f, 0.03f}, TurnCase{6.26f, 0.069f}));

TEST_F(LightsTest, ASweepStaysWithinOneStepOfTheHorizonsAndSwingsBothWays) {
    for (const float speed : {0.02f, 0.045f, 0.0699f}) {
        R[1] = {320, 300, ANGLE_UP, speed, 10};
        float lowest = ANGLE_UP, highest = ANGLE_UP;
        for (int n = 0; n < 1000; ++n) {
            run_frame(0);
            lowest = std::min(lowest, R[1].A);
            highest = std::max(highest, R[1].A);
        }
        EXPECT_LT(lowest, ANGLE_PI) << speed;
        EXPECT_GE(lowest, ANGLE_PI - speed) << speed;
        EXPECT_GT(highest, ANGLE_TWO_PI) << speed;
        EXPECT_LE(highest, ANGLE_TWO_PI + speed) << speed;
    }
}

TEST_F(LightsTest, ErasingLeavesNoTraceOverManyFramesOfSweepingScrollingAndShaking) {
    // Lights 1500 pixels apart, so no beam reaches another light's picture. Each
    // light's old lamp is erased after its new base is drawn and may nick the top
    // of the base where the lamp stands on it; nothing of an old picture may stay.
    R[1] = {400, 380, ANGLE_UP, 0.07f, 12};
    R[2] = {1900, 200, 4.0f, -0.05f, 9};
    R[3] = {600, 300, ANGLE_UP, 0.05f, 0}; // no light: never drawn, never turned
    R[4] = {3400, 440, 6.0f, 0.02f, 13};
    const int16 shakex[] = {0, 8, -6, 5, -4, 3, -2, 0, 0, 7, -7, 1, 83, -60, 0};
    const int16 shakey[] = {0, -8, 6, 4, -5, 2, 1, 0, 3, -6, 5, 0, -40, 70, 0};
    for (int n = 0; n < 450; ++n) {
        run_frame(static_cast<int16>(7 * n), shakex[n % 15], shakey[n % 15]);
        const ScreenBuffer fresh = fresh_lights();
        EXPECT_EQ(leftover_pixels(screen(), fresh), 0) << "frame " << n;
    }
    EXPECT_EQ(R[3].A, ANGLE_UP);
    // The camera is now at 3143: only light 4 is in view.
    EXPECT_GT(probe::count_colour(13), 0);
    EXPECT_GT(probe::count_colour(BEAM), 0);
}

} // namespace
} // namespace trevlo
