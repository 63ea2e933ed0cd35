// The ball's face: its shapes and sizes, the eyes' turning and colour, and erasing
// that leaves no trace.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "frame/ball.h"
#include "numeric/numeric.h"
#include "picture/screen.h"
#include "picture/text.h"
#include "support/screen_probe.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

using probe::differing_pixels;

using probe::Bounds;

constexpr int CX = 320, CY = 240; // where the tests put the face on the screen

// The smallest rectangle within the region holding pixels of this colour (any
// colour but 0 when colour is -1).
Bounds bounds_in(int left, int top, int right, int bottom, int colour = -1) {
    Bounds b{SCREEN_WIDTH, SCREEN_HEIGHT, -1, -1};
    for (int y = std::max(top, 0); y <= std::min(bottom, SCREEN_HEIGHT - 1); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, SCREEN_WIDTH - 1); ++x) {
            const int c = screen().at(x, y);
            if (colour < 0 ? c == 0 : c != colour) continue;
            b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x),
                 std::max(b.bottom, y)};
        }
    return b.right < 0 ? Bounds{} : b;
}

std::vector<probe::Spot> pixels_of(int colour) {
    std::vector<probe::Spot> spots;
    for (const probe::Spot& p : probe::lit_pixels())
        if (screen().at(p.x, p.y) == colour) spots.push_back(p);
    return spots;
}

// One frame as the frame driver hands it to the ball: what the screen shows now
// becomes the previous frame, then the ball, camera and shake take new values.
struct BallFrame {
    int16 x, y, size, xv, going, across, shakex, shakey, shield;
};

void run_frame(const BallFrame& f) {
    PX = X;
    PY = Y;
    PACROSS = ACROSS;
    PSHAKEX = SHAKEX;
    PSHAKEY = SHAKEY;
    X = f.x;
    Y = f.y;
    SIZE = f.size;
    XV = f.xv;
    GOING = f.going;
    ACROSS = f.across;
    SHAKEX = f.shakex;
    SHAKEY = f.shakey;
    I = f.shield;
    ball_stage();
}

// The current face alone on an empty screen.
ScreenBuffer fresh_face() {
    const ScreenBuffer shown = screen();
    clear_screen();
    draw_face(wrap16(X - ACROSS + SHAKEX), wrap16(Y + SHAKEY), SIZE, ANGLE, 15, I + 15);
    const ScreenBuffer fresh = screen();
    screen() = shown;
    return fresh;
}

class BallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_world();
        open_screen();
        WIND = 1;
    }
    // A running ball at (CX, CY) on the screen with no speed, so it looks straight up.
    static void draw_still_face(int16 size, int16 shield) {
        run_frame({CX, CY, size, -1, -1, 0, 0, 0, shield});
    }
};

// Sizes of the face's parts, the drawing rounding each radius and offset.
struct FaceSizes {
    int16 size;
    int eye_radius;
    float eye_distance;
    int nose_below, nose_radius;
    int mouth_below, mouth_half_width, mouth_depth;
};

void PrintTo(const FaceSizes& f, std::ostream* os) {
    *os << "radius " << f.size;
}

class FaceSizesTest : public BallTest, public ::testing::WithParamInterface<FaceSizes> {};

TEST_P(FaceSizesTest, BodyEyesNoseAndMouthHaveTheirSizes) {
    const FaceSizes f = GetParam();
    draw_still_face(f.size, -1); // shielded: the eye rings are the only yellow pixels

    const Bounds body = bounds_in(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
    EXPECT_EQ(body.left, CX - f.size);
    EXPECT_EQ(body.right, CX + f.size);
    EXPECT_EQ(body.top, CY - f.size);
    EXPECT_EQ(body.bottom, CY + f.size);

    for (const Bounds eye : {bounds_in(0, 0, CX - 1, CY, 14), bounds_in(CX + 1, 0, 639, CY, 14)}) {
        ASSERT_FALSE(eye.empty());
        EXPECT_EQ(eye.width(), 2 * f.eye_radius + 1);
        EXPECT_EQ(eye.height(), 2 * f.eye_radius + 1);
        const int ex = (eye.left + eye.right) / 2, ey = (eye.top + eye.bottom) / 2;
        EXPECT_NEAR(std::hypot(ex - CX, ey - CY), f.eye_distance, 0.71);
        EXPECT_LT(ey, CY) << "the eyes sit in the upper half while looking up";
        EXPECT_EQ(screen().at(ex, ey), 15) << "a white pupil at the eye's centre";
    }

    const int nose_margin = f.nose_radius + 1;
    const Bounds nose = bounds_in(CX - nose_margin, CY + f.nose_below - nose_margin,
                                  CX + nose_margin, CY + f.nose_below + nose_margin);
    EXPECT_EQ(nose.left, CX - f.nose_radius);
    EXPECT_EQ(nose.right, CX + f.nose_radius);
    EXPECT_EQ(nose.top, CY + f.nose_below - f.nose_radius);
    EXPECT_EQ(nose.bottom, CY + f.nose_below + f.nose_radius);

    const Bounds mouth =
        bounds_in(CX - f.mouth_half_width - 1, CY + f.mouth_below - 2, CX + f.mouth_half_width + 1,
                  CY + f.mouth_below + f.mouth_depth + 1);
    EXPECT_EQ(mouth.left, CX - f.mouth_half_width);
    EXPECT_EQ(mouth.right, CX + f.mouth_half_width);
    EXPECT_EQ(mouth.top, CY + f.mouth_below) << "only the lower half: a smile";
    EXPECT_EQ(mouth.bottom, CY + f.mouth_below + f.mouth_depth);
    EXPECT_EQ(screen().at(CX, CY + f.mouth_below + f.mouth_depth), 15);
}

INSTANTIATE_TEST_SUITE_P(
    Radii, FaceSizesTest,
    ::testing::Values(
        // 18: eyes 3.6 -> 4 at 7.2, nose 1.8 -> 2 at 3, mouth 9 by 3 at 10.
        FaceSizes{18, 4, 7.2f, 3, 2, 10, 9, 3},
        // 25: eyes 5 at 10, nose 2.5 -> 2 at 4.17 -> 4, mouth 12.5 -> 12 by 4 at 13.9 -> 14.
        FaceSizes{25, 5, 10.0f, 4, 2, 14, 12, 4}));

TEST_F(BallTest, ShieldedEyeRingsAreYellowWithWhitePupils) {
    draw_still_face(18, -1);
    EXPECT_GT(pixels_of(14).size(), 0u);
    for (const probe::Spot& p : pixels_of(14))
        EXPECT_LT(std::hypot(p.x - CX, p.y - CY), 12.0) << "yellow only on the eye rings";

    run_frame({CX, CY, 18, -1, -1, 0, 0, 0, 0});
    EXPECT_EQ(pixels_of(14).size(), 0u) << "white again once the shield is gone";
    EXPECT_EQ(differing_pixels(screen(), fresh_face()), 0);
}

struct AngleCase {
    int16 xv, wind;
    float lean; // radians to the right of straight up
};

TEST_F(BallTest, RunningFramesLeanTheFaceWithTheSpeed) {
    for (const AngleCase c : {AngleCase{8, 1, 0.45f}, AngleCase{-8, 1, -0.35f},
                              AngleCase{-1, 1, 0.0f}, AngleCase{8, 7, 0.75f}}) {
        WIND = c.wind;
        ANGLE = 99.0f; // whatever the spin left: a running frame sets it afresh
        run_frame({CX, CY, 18, c.xv, -1, 0, 0, 0, -1});
        EXPECT_FLOAT_EQ(ANGLE, ANGLE_UP + c.lean) << "speed " << c.xv + c.wind;
        EXPECT_EQ(PANGLE, ANGLE);
    }
}

TEST_F(BallTest, EyesLookTowardsTheDirectionOfTravel) {
    draw_still_face(18, -1);
    run_frame({CX, CY, 18, 8, -1, 0, 0, 0, -1}); // 9 pixels per frame to the right
    // Both eyes together: the middle of their bounds is the point between them.
    const Bounds eyes = bounds_in(0, 0, 639, 479, 14);
    const float mx = (eyes.left + eyes.right) / 2.0f - CX;
    const float my = (eyes.top + eyes.bottom) / 2.0f - CY;
    EXPECT_NEAR(std::atan2(my, mx), ANGLE_UP + 0.45f - ANGLE_TWO_PI, 0.1);
}

TEST_F(BallTest, StoppedFramesTurnOnlyTheEyes) {
    draw_still_face(18, -1);
    GOING = 0;
    // White pixels away from where the pupils circle: body, nose and mouth.
    auto still_parts = [] {
        std::vector<probe::Spot> parts;
        for (const probe::Spot& p : pixels_of(15)) {
            const double d = std::hypot(p.x - CX, p.y - CY);
            if (d < 6.0 || d > 9.0) parts.push_back(p);
        }
        return parts;
    };
    const auto parts = still_parts();
    auto eyes = pixels_of(14);
    float angle = ANGLE;
    for (int frame = 1; frame <= 14; ++frame) { // 7 radians: more than a whole turn
        run_frame({CX, CY, 18, -1, 0, 0, 0, 0, -1});
        angle += 0.5f;
        EXPECT_FLOAT_EQ(ANGLE, angle) << "never wrapped";
        EXPECT_EQ(still_parts(), parts) << "frame " << frame;
        EXPECT_NE(pixels_of(14), eyes) << "frame " << frame;
        EXPECT_EQ(pixels_of(15).size(), parts.size() + 2) << "two pupils, frame " << frame;
        EXPECT_EQ(differing_pixels(screen(), fresh_face()), 0) << "frame " << frame;
        eyes = pixels_of(14);
    }
    EXPECT_GT(ANGLE, ANGLE_TWO_PI);

    run_frame({CX, CY, 18, 8, -1, 0, 0, 0, -1});
    EXPECT_FLOAT_EQ(ANGLE, ANGLE_UP + 0.45f) << "moving again snaps the eyes back up";
    EXPECT_EQ(differing_pixels(screen(), fresh_face()), 0);
}

TEST_F(BallTest, ErasingLeavesNoTraceAsTheBallMovesGrowsTurnsAndShakes) {
    const std::vector<BallFrame> frames = {
        // x, y, size, xv, going, across, shakex, shakey, shield
        {300, 200, 18, 8, -1, 0, 0, 0, 0},     {309, 190, 18, 8, -1, 0, 0, 0, 0},
        {311, 191, 21, -8, -1, 0, 3, -2, -1},  {312, 193, 21, -8, 0, 0, -5, 4, -1},
        {312, 193, 24, -8, 0, 0, 1, 1, -1},    {320, 200, 23, 8, -1, 6, 0, 0, 0},
        {330, 210, 18, 8, -1, 15, 0, 0, 0},    {331, 211, 25, -1, -1, 16, 2, 2, 0},
        {333, 212, 18, 8, 0, 16, 2, 2, -1},    {340, 220, 40, 8, -1, 30, -7, 6, 0},
        {345, 222, 30, -8, -1, 35, 8, -8, -1}, {350, 20, 30, 8, -1, 40, 0, 0, 0},
        {360, 5, 30, 8, -1, 50, 0, 0, 0},      {370, 470, 30, 8, -1, 60, 0, 3, 0},
        {10, 240, 18, 8, -1, 0, 0, 0, 0},      {660, 240, 18, 8, -1, 20, 0, 0, 0},
    };
    for (std::size_t n = 0; n < frames.size(); ++n) {
        run_frame(frames[n]);
        EXPECT_EQ(PSIZE, SIZE);
        EXPECT_EQ(differing_pixels(screen(), fresh_face()), 0) << "frame " << n;
    }
}

TEST_F(BallTest, TheFaceIsDrawnWithTheCameraAndTheShake) {
    run_frame({300, 200, 18, 8, -1, 100, 3, -2, 0});
    const Bounds body = probe::lit_bounds();
    EXPECT_EQ(body.left, 300 - 100 + 3 - 18);
    EXPECT_EQ(body.top, 200 - 2 - 18);
    EXPECT_EQ(body.width(), 37);
}

TEST_F(BallTest, ABallFarAboveTheScreenDrawsNothing) {
    run_frame({300, 200, 18, 8, -1, 0, 0, 0, 0});
    ASSERT_GT(probe::lit_pixels().size(), 0u);
    run_frame({300, -200, 18, -1, 0, 0, 0, 0, 0}); // parked after the last life
    EXPECT_TRUE(probe::lit_pixels().empty());
    run_frame({300, -200, 18, -1, 0, 0, 5, 5, 0});
    EXPECT_TRUE(probe::lit_pixels().empty());
}

} // namespace
} // namespace trevlo
