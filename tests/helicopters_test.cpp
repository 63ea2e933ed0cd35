// The helicopters: the picture for both facings, the rotors, the patrol box and its
// turns, stopped frames, and erasing that leaves no trace.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "frame/helicopters.h"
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

using probe::Spot;

constexpr int16 COLOUR = 11;

// A helicopter free to fly anywhere unless a test gives it a box.
HELECOPTER helicopter(int16 x, int16 y, int16 xv, int16 yv, float a = 0.0f) {
    return {.X = x,
            .Y = y,
            .XV = xv,
            .YV = yv,
            .A = a,
            .MINX = -30000,
            .MAXX = 30000,
            .MINY = -30000,
            .MAXY = 30000,
            .C = COLOUR};
}

// The active helicopters as they are now, each drawn once on an empty screen.
ScreenBuffer fresh_helicopters() {
    const ScreenBuffer shown = screen();
    clear_screen();
    for (int i = 1; i <= H.size; ++i)
        if (H[i].C > 0) draw_helecopter(H[i], ACROSS, SHAKEX, SHAKEY, H[i].C);
    const ScreenBuffer fresh = screen();
    screen() = shown;
    return fresh;
}

class HelicoptersTest : public testing::HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        open_screen();
        GOING = -1;
    }

    // One frame as the frame driver hands it over: the camera and shake now on the
    // screen become the previous frame's, then take new values.
    void run_frame(int16 across, int16 shakex = 0, int16 shakey = 0) {
        probe::hand_over_camera(across, shakex, shakey);
        helicopters_stage();
    }
    // Puts the slots' pictures on the screen as the previous frame left them.
    void show_as_last_frame() {
        for (int i = 1; i <= H.size; ++i)
            if (H[i].C > 0) draw_helecopter(H[i], ACROSS, SHAKEX, SHAKEY, H[i].C);
    }
};

// ---- The picture -------------------------------------------------------------------

// Cabin, nose, boom and skids from the absolute corners and ends of the picture's
// table (elements 1 to 8), s = -1 facing left and +1 facing right.
void draw_body_from_table(int sx, int sy, int s, int colour) {
    const auto line = [colour](int x1, int y1, int x2, int y2) {
        draw_line(at(x1, y1), at(x2, y2), colour);
    };
    draw_box(at(sx - 9, sy - 6), at(sx + 9, sy + 6), colour);
    if (s < 0)
        draw_arc(at(sx - 10, sy), 6, colour, 1.570795f, 4.712385f);
    else
        draw_arc(at(sx + 10, sy), 6, colour, 4.712385f, 1.570795f);
    line(sx - 9 * s, sy - 6, sx - 25 * s, sy - 3); // boom, upper edge
    line(sx - 25 * s, sy - 3, sx - 9 * s, sy + 6); // boom, lower edge
    line(sx + 6 * s, sy + 6, sx + 6 * s, sy + 9);  // far skid, leg
    line(sx + 10 * s, sy + 9, sx + 2 * s, sy + 9); // far skid, runner
    line(sx - 3 * s, sy + 6, sx - 3 * s, sy + 11); // near skid, leg
    line(sx + s, sy + 11, sx - 7 * s, sy + 11);    // near skid, runner
}

struct PictureCase {
    std::string name;
    int16 xv;
    float rotor;
    std::vector<Spot> main_ends; // spoke ends relative to the hub above the cabin
    std::vector<Spot> tail_ends; // spoke ends relative to the tail hub
};

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.name;
}

class HelicopterPictureTest : public HelicoptersTest,
                              public ::testing::WithParamInterface<PictureCase> {};

// Every element lands on the table's absolute points, and the rotors show exactly
// the spokes worked out by hand for the rotor angle: the upper half of the main
// rotor, the whole tail wheel.
TEST_P(HelicopterPictureTest, MatchesTheAbsoluteTableAndTheWorkedRotors) {
    const PictureCase& c = GetParam();
    const HELECOPTER h = helicopter(300, 200, c.xv, 0, c.rotor);
    const int sx = 300 - 40 + 3, sy = 200 - 2;
    const int s = c.xv < 0 ? -1 : 1;
    draw_helecopter(h, 40, 3, -2, COLOUR);
    const ScreenBuffer drawn = screen();

    clear_screen();
    draw_body_from_table(sx, sy, s, COLOUR);
    for (const Spot e : c.main_ends) draw_line(at(sx, sy - 6), at(sx + e.x, sy - 6 + e.y), COLOUR);
    for (const Spot e : c.tail_ends)
        draw_line(at(sx - 25 * s, sy - 3), at(sx - 25 * s + e.x, sy - 3 + e.y), COLOUR);

    EXPECT_EQ(differing_pixels(drawn, screen()), 0)
        << probe::picture(sx - 32, sy - 16, sx + 32, sy + 12, drawn);
    EXPECT_EQ(probe::count_colour(COLOUR, drawn), static_cast<int>(probe::lit_pixels(drawn).size()))
        << "one colour only";
}

// Rotor 0.05: main spokes at 3.19, 3.98, 4.76, 5.55 radians; the ninth value wraps
// back to 0.05, below the hub, so it stays undrawn. Tail 0.1 + k/8 of a turn.
const std::vector<Spot> MAIN_AT_005 = {{-14, 0}, {-9, -6}, {1, -8}, {10, -5}};
const std::vector<Spot> TAIL_AT_005 = {{5, 0},   {3, 4},  {0, 5},  {-4, 3}, {-5, 0},
                                       {-3, -4}, {0, -5}, {4, -3}, {5, 0}};
// Rotor 3.0: main spokes at 3.79, 4.57, 5.36, 6.14; the later ones wrap to 0.64,
// 1.43, 2.21 and 3.0 and stay undrawn. Tail 6.0 + k/8 of a turn, never wrapped.
const std::vector<Spot> MAIN_AT_3 = {{-11, -5}, {-2, -8}, {8, -6}, {14, -1}};
const std::vector<Spot> TAIL_AT_3 = {{5, -1},  {4, 2},   {1, 5},  {-2, 4}, {-5, 1},
                                     {-4, -2}, {-1, -5}, {2, -4}, {5, -1}};

INSTANTIATE_TEST_SUITE_P(
    Facings, HelicopterPictureTest,
    ::testing::Values(PictureCase{"RightRotor005", 3, 0.05f, MAIN_AT_005, TAIL_AT_005},
                      PictureCase{"LeftRotor005", -3, 0.05f, MAIN_AT_005, TAIL_AT_005},
                      PictureCase{"RightRotor3", 1, 3.0f, MAIN_AT_3, TAIL_AT_3},
                      PictureCase{"LeftRotor3", -1, 3.0f, MAIN_AT_3, TAIL_AT_3}),
    [](const auto& info) { return info.param.name; });

struct FacingCase {
    int16 xv;
    bool faces_right;
};

class HelicopterFacingTest : public HelicoptersTest,
                             public ::testing::WithParamInterface<FacingCase> {};

// The nose's tip is 16 pixels ahead of the cabin's centre, the tail rotor's far tip
// 30 behind it. A helicopter at rest faces right.
TEST_P(HelicopterFacingTest, FacesBySignOfXvWithZeroFacingRight) {
    const FacingCase c = GetParam();
    draw_helecopter(helicopter(320, 240, c.xv, 0, 1.0f), 0, 0, 0, COLOUR);
    const int ahead = c.faces_right ? 1 : -1;
    EXPECT_EQ(screen().at(320 + 16 * ahead, 240), COLOUR) << "nose";
    EXPECT_EQ(screen().at(320 - 16 * ahead, 240), 0);
    const probe::Bounds b = probe::lit_bounds();
    EXPECT_EQ(c.faces_right ? b.left : b.right, 320 - 30 * ahead) << "tail rotor";
    EXPECT_EQ(c.faces_right ? b.right : b.left, 320 + 16 * ahead);
}

INSTANTIATE_TEST_SUITE_P(Speeds, HelicopterFacingTest,
                         ::testing::Values(FacingCase{0, true}, FacingCase{1, true},
                                           FacingCase{4, true}, FacingCase{-1, false},
                                           FacingCase{-4, false}));

// Through a whole turn of the rotor, nothing is drawn below the hub row in the main
// rotor's columns but the body itself, and something always shows above it.
TEST_F(HelicoptersTest, MainRotorSpokesOnlyAboveTheHub) {
    clear_screen();
    draw_body_from_table(320, 240, 1, COLOUR);
    const ScreenBuffer body = screen();
    const int hub_y = 240 - 6;
    for (float rotor = 0.0f; rotor < 6.28318f; rotor += 0.1f) {
        clear_screen();
        draw_helecopter(helicopter(320, 240, 1, 0, rotor), 0, 0, 0, COLOUR);
        int above = 0;
        for (int x = 320 - 14; x <= 320 + 14; ++x) {
            for (int y = hub_y + 1; y <= 240 + 12; ++y)
                ASSERT_EQ(screen().at(x, y), body.at(x, y))
                    << "rotor " << rotor << " at " << x << ", " << y;
            for (int y = hub_y - 9; y < hub_y; ++y) above += screen().at(x, y) != 0;
        }
        EXPECT_GT(above, 0) << "rotor " << rotor;
    }
}

// ---- Rotors --------------------------------------------------------------------------

struct RotorCase {
    float before;
    float after;
};

class HelicopterRotorTest : public HelicoptersTest,
                            public ::testing::WithParamInterface<RotorCase> {};

TEST_P(HelicopterRotorTest, TurnsByATenthAndWrapsPastAWholeTurn) {
    const RotorCase c = GetParam();
    H[1] = helicopter(300, 200, 0, 0, c.before);
    run_frame(0);
    EXPECT_NEAR(H[1].A, c.after, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Angles, HelicopterRotorTest,
                         ::testing::Values(RotorCase{0.0f, 0.1f}, RotorCase{6.0f, 6.1f},
                                           RotorCase{6.18f, 6.28f},          // just short
                                           RotorCase{6.2f, 6.3f - 6.28318f}, // past: wrapped
                                           RotorCase{6.28318f, 0.1f}));

TEST_F(HelicoptersTest, RotorAngleStaysWithinAWholeTurn) {
    H[1] = helicopter(300, 200, 0, 0);
    for (int frame = 0; frame < 1000; ++frame) {
        run_frame(0);
        ASSERT_GT(H[1].A, 0.0f);
        ASSERT_LE(H[1].A, 6.28318f);
    }
}

// ---- The patrol box ----------------------------------------------------------------

struct PatrolCase {
    std::string name;
    int16 position, speed, low, high;
    int16 new_position, new_speed;
};

void PrintTo(const PatrolCase& c, std::ostream* os) {
    *os << c.name;
}

class HelicopterPatrolTest : public HelicoptersTest,
                             public ::testing::WithParamInterface<PatrolCase> {};

// The same rules along both axes; the other axis sits still in a wide box.
TEST_P(HelicopterPatrolTest, MovesAndTurnsAtTheEndsOfTheBox) {
    const PatrolCase c = GetParam();
    HELECOPTER along_x = helicopter(c.position, 200, c.speed, 0);
    along_x.MINX = c.low;
    along_x.MAXX = c.high;
    HELECOPTER along_y = helicopter(300, c.position, 0, c.speed);
    along_y.MINY = c.low;
    along_y.MAXY = c.high;
    H[1] = along_x;
    H[2] = along_y;
    run_frame(0);

    EXPECT_EQ(H[1].X, c.new_position);
    EXPECT_EQ(H[1].XV, c.new_speed);
    EXPECT_EQ(H[1].Y, 200);
    EXPECT_EQ(H[2].Y, c.new_position);
    EXPECT_EQ(H[2].YV, c.new_speed);
    EXPECT_EQ(H[2].X, 300);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, HelicopterPatrolTest,
    ::testing::Values(PatrolCase{"Inside", 50, 3, 0, 100, 53, 3},
                      PatrolCase{"OnHighEndStaysHeadingOut", 97, 3, 0, 100, 100, 3},
                      PatrolCase{"OnLowEndStaysHeadingOut", 3, -3, 0, 100, 0, -3},
                      PatrolCase{"PastHighEndTurnsBack", 98, 4, 0, 100, 100, -4},
                      PatrolCase{"PastLowEndTurnsBack", 2, -4, 0, 100, 0, 4},
                      // Already beyond an end: held there, heading inwards.
                      PatrolCase{"BeyondHighEnd", 150, -3, 0, 100, 100, -3},
                      PatrolCase{"BeyondLowEnd", -50, 3, 0, 100, 0, 3},
                      // Ends crossed: the low end is tested first, the high end wins.
                      PatrolCase{"CrossedEnds", 7, 2, 10, 5, 5, -2}),
    [](const auto& info) { return info.param.name; });

// Level generation's boxes: a vertical patrol keeps one x, a horizontal patrol (and
// the rescue helicopter's box) keeps one height, while the other axis runs end to end.
TEST_F(HelicoptersTest, GeneratedBoxesKeepOneXOrOneHeight) {
    H[1] = {.X = 1001,
            .Y = 200,
            .XV = 0,
            .YV = 3,
            .A = 0.0f,
            .MINX = 1000,
            .MAXX = 1002,
            .MINY = 200,
            .MAXY = 420,
            .C = 9};
    H[2] = {.X = 1401,
            .Y = 150,
            .XV = 4,
            .YV = 0,
            .A = 0.0f,
            .MINX = 1400,
            .MAXX = 1600,
            .MINY = 149,
            .MAXY = 151,
            .C = 12};
    H[3] = {.X = 2000,
            .Y = 100,
            .XV = 9,
            .YV = 0,
            .A = 0.0f,
            .MINX = 1999,
            .MAXX = 2160,
            .MINY = 99,
            .MAXY = 101,
            .C = 13};
    bool seen_top = false, seen_bottom = false, seen_left = false, seen_right = false;
    for (int frame = 0; frame < 300; ++frame) {
        run_frame(0);
        ASSERT_EQ(H[1].X, 1001);
        ASSERT_EQ(H[2].Y, 150);
        ASSERT_EQ(H[3].Y, 100);
        ASSERT_GE(H[1].Y, 200);
        ASSERT_LE(H[1].Y, 420);
        ASSERT_GE(H[2].X, 1400);
        ASSERT_LE(H[2].X, 1600);
        ASSERT_GE(H[3].X, 1999);
        ASSERT_LE(H[3].X, 2160);
        seen_top |= H[1].Y == 200 && H[1].YV > 0;
        seen_bottom |= H[1].Y == 420 && H[1].YV < 0;
        seen_left |= H[2].X == 1400 && H[2].XV > 0;
        seen_right |= H[2].X == 1600 && H[2].XV < 0;
    }
    EXPECT_TRUE(seen_top && seen_bottom && seen_left && seen_right);
}

// ---- Frames ------------------------------------------------------------------------

TEST_F(HelicoptersTest, StoppedFrameTurnsTheRotorsAndMovesNothing) {
    H[1] = helicopter(300, 200, 4, -2, 1.0f);
    H[1].MAXX = 302; // a running frame would turn it round
    show_as_last_frame();
    GOING = 0;
    run_frame(0, 5, -3); // the shake moves the picture, not the helicopter

    EXPECT_EQ(H[1].X, 300);
    EXPECT_EQ(H[1].Y, 200);
    EXPECT_EQ(H[1].XV, 4);
    EXPECT_EQ(H[1].YV, -2);
    EXPECT_FLOAT_EQ(H[1].A, 1.1f);
    EXPECT_EQ(differing_pixels(screen(), fresh_helicopters()), 0);
}

// Erased facing right where it was, drawn facing left at its far end, in one frame.
TEST_F(HelicoptersTest, TurnAtTheFarEndLeavesNoTrace) {
    H[1] = helicopter(196, 200, 6, 0, 2.0f);
    H[1].MINX = 100;
    H[1].MAXX = 200;
    ACROSS = 100;
    show_as_last_frame();
    ASSERT_EQ(screen().at(96 + 16, 200), COLOUR) << "faced right before";

    run_frame(104, 2, -1);

    EXPECT_EQ(H[1].X, 200);
    EXPECT_EQ(H[1].XV, -6);
    const ScreenBuffer fresh = fresh_helicopters();
    EXPECT_EQ(fresh.at(200 - 104 + 2 - 16, 199), COLOUR) << "faces left now";
    EXPECT_EQ(differing_pixels(screen(), fresh), 0);
}

// Several helicopters over many frames: the camera scrolls at changing speeds, the
// shake jumps about and dies away, some frames are stopped, and helicopters turn at
// both ends of their boxes. Only the latest pictures stay on the screen.
TEST_F(HelicoptersTest, ErasingLeavesNoTraceAsCameraAndShakeChange) {
    H[1] = {.X = 300,
            .Y = 60,
            .XV = 7,
            .YV = 0,
            .A = 6.1f,
            .MINX = 250,
            .MAXX = 420,
            .MINY = 59,
            .MAXY = 61,
            .C = 9};
    H[2] = {.X = 500,
            .Y = 160,
            .XV = 0,
            .YV = 5,
            .A = 0.0f,
            .MINX = 499,
            .MAXX = 501,
            .MINY = 160,
            .MAXY = 230,
            .C = 10};
    H[5] = {.X = 650,
            .Y = 330,
            .XV = -5,
            .YV = 0,
            .A = 3.0f,
            .MINX = 520,
            .MAXX = 700,
            .MINY = 329,
            .MAXY = 331,
            .C = 13};
    H[8] = {.X = 400,
            .Y = 420,
            .XV = 3,
            .YV = -1,
            .A = 1.0f,
            .MINX = 380,
            .MAXX = 430,
            .MINY = 410,
            .MAXY = 425,
            .C = 12};
    const int16 shakes[][2] = {{8, -3}, {-6, 5}, {0, 0}, {3, 2}, {-2, -7}, {1, 0}, {0, -1}};
    int turns = 0;
    for (int frame = 0; frame < 60; ++frame) {
        GOING = frame % 9 == 4 ? 0 : -1;
        const int16 xv1 = H[1].XV;
        const int16* shake = shakes[frame % 7];
        run_frame(wrap16(ACROSS + frame % 4), shake[0], shake[1]);
        turns += H[1].XV != xv1;
    }
    EXPECT_GE(turns, 2);
    EXPECT_GT(probe::lit_pixels().size(), 200u);
    EXPECT_EQ(differing_pixels(screen(), fresh_helicopters()), 0);
}

// ---- Slots -------------------------------------------------------------------------

class HelicopterEmptySlotTest : public HelicoptersTest,
                                public ::testing::WithParamInterface<int16> {};

TEST_P(HelicopterEmptySlotTest, IsNeitherErasedNorDrawnNorMoved) {
    H[3] = helicopter(300, 200, 5, 1, 2.0f);
    draw_helecopter(H[3], 0, 0, 0, 7); // whatever was on the screen there
    H[3].C = GetParam();
    const ScreenBuffer before = screen();
    run_frame(0);

    EXPECT_EQ(differing_pixels(screen(), before), 0);
    EXPECT_EQ(H[3].X, 300);
    EXPECT_EQ(H[3].Y, 200);
    EXPECT_FLOAT_EQ(H[3].A, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Markers, HelicopterEmptySlotTest, ::testing::Values(int16{0}, int16{-1}));

// A slot given a new helicopter (the rescue helicopter, say) erases by the new
// record, so the old helicopter's last picture stays where it was.
TEST_F(HelicoptersTest, RefilledSlotLeavesTheOldPictureBehind) {
    H[2] = helicopter(150, 300, 3, 0, 1.0f);
    run_frame(0);
    const ScreenBuffer old_picture = screen();
    ASSERT_GT(probe::count_colour(COLOUR, old_picture), 0);

    H[2] = {.X = 450,
            .Y = 100,
            .XV = 9,
            .YV = 0,
            .A = H[2].A,
            .MINX = 449,
            .MAXX = 610,
            .MINY = 99,
            .MAXY = 101,
            .C = 13};
    run_frame(2);

    ScreenBuffer expected = old_picture;
    const ScreenBuffer shown = screen();
    screen() = expected;
    draw_helecopter(H[2], ACROSS, SHAKEX, SHAKEY, 13);
    expected = screen();
    EXPECT_EQ(differing_pixels(shown, expected), 0);
    EXPECT_EQ(probe::count_colour(COLOUR, shown), probe::count_colour(COLOUR, old_picture));
}

} // namespace
} // namespace trevlo
