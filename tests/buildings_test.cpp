// The skyline: outlines that reach below the screen, the lit-window grid and its
// pattern, and erasing that follows the camera and the shake.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "frame/buildings.h"
#include "picture/screen.h"
#include "picture/text.h"
#include "support/screen_probe.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

using probe::differing_pixels;
using probe::leftover_pixels;

void set_building(int slot, int16 x, int16 y, int16 w, int16 c) {
    B[slot] = {x, y, w, c};
}

// One frame as the frame driver hands it over: the camera and shake now on the
// screen become the previous frame's, then take new values.
void run_frame(int16 across, int16 shakex = 0, int16 shakey = 0) {
    probe::hand_over_camera(across, shakex, shakey);
    buildings_stage();
}

// The current skyline drawn alone on an empty screen.
ScreenBuffer fresh_skyline() {
    const ScreenBuffer shown = screen();
    clear_screen();
    PACROSS = ACROSS;
    PSHAKEX = SHAKEX;
    PSHAKEY = SHAKEY;
    buildings_stage();
    const ScreenBuffer fresh = screen();
    screen() = shown;
    return fresh;
}

probe::Bounds bounds_in(int left, int top, int right, int bottom) {
    probe::Bounds b{SCREEN_WIDTH, SCREEN_HEIGHT, -1, -1};
    for (int y = std::max(top, 0); y <= std::min(bottom, SCREEN_HEIGHT - 1); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, SCREEN_WIDTH - 1); ++x)
            if (screen().at(x, y) != 0)
                b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x),
                     std::max(b.bottom, y)};
    return b.right < 0 ? probe::Bounds{} : b;
}

// Every on-screen pixel of the outline of the 80-pixel window at (left, top) has
// this colour.
bool window_box_at(int left, int top, int colour) {
    for (int d = 0; d <= 80; ++d)
        for (const probe::Spot p : {probe::Spot{left + d, top}, probe::Spot{left + d, top + 80},
                                    probe::Spot{left, top + d}, probe::Spot{left + 80, top + d}})
            if (p.x >= 0 && p.x < SCREEN_WIDTH && p.y >= 0 && p.y < SCREEN_HEIGHT &&
                screen().at(p.x, p.y) != colour)
                return false;
    return true;
}

class BuildingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_world();
        open_screen();
        WINDOWON = -1;
    }
};

struct LitCase {
    int16 f, g;
    bool lit;
};

TEST_F(BuildingsTest, AWindowIsLitByItsRoundedWorldPosition) {
    for (const LitCase c : {
             LitCase{84, 84, true},   // 31.5 rounds to 32: lit (cut down to 31 it would not be)
             LitCase{14, 0, true},    // 3.5 rounds to 4
             LitCase{6, 0, false},    // 1.5 rounds to 2
             LitCase{0, 12, false},   // 1.5 rounds to 2
             LitCase{2, 0, true},     // 0.5 rounds to 0
             LitCase{0, 0, true},     // 0
             LitCase{4, 0, true},     // 1
             LitCase{8, 0, false},    // 2
             LitCase{12, 0, false},   // 3
             LitCase{39, 338, true},  // 52
             LitCase{125, 338, false} // 73.5 rounds to 74
         })
        EXPECT_EQ(window_lit(c.f, c.g), c.lit) << c.f << ", " << c.g;
}

TEST_F(BuildingsTest, TheStartBuildingHasFiveColumnsOfWindowsInTwoRows) {
    set_building(6, 1, 300, 500, 9); // world x 1..501, roof at row 300
    run_frame(0);
    EXPECT_EQ(J, 38);
    // Columns at x 39 + 86k (k = 0..4), rows at 338 and 424; lit where the rounded
    // F / 4 + G / 8 leaves 0 or 1 over 4. The third column has no lit window.
    struct Window {
        int x, y;
        bool lit;
    };
    const std::vector<Window> grid = {
        {39, 338, true},   {39, 424, false},  // 52, 62.75 -> 63
        {125, 338, false}, {125, 424, true},  // 73.5 -> 74, 84.25 -> 84
        {211, 338, false}, {211, 424, false}, // 95, 105.75 -> 106
        {297, 338, true},  {297, 424, false}, // 116.5 -> 116, 127.25 -> 127
        {383, 338, false}, {383, 424, true},  // 138, 148.75 -> 149
    };
    for (const Window w : grid) {
        EXPECT_EQ(window_box_at(w.x, w.y, 9), w.lit) << w.x << ", " << w.y;
        EXPECT_EQ(screen().at(w.x + 81, w.y), 0) << "80 pixels corner to corner";
    }
    // Roof 501 pixels, walls of 179 rows each, two whole windows of 320 pixels and
    // two cut by the bottom of the screen (81 + 2 * 55): nothing else.
    const int expected = 501 + 2 * 179 + 2 * 320 + 2 * (81 + 2 * 55);
    EXPECT_EQ(probe::count_colour(9), expected);
    EXPECT_EQ(static_cast<int>(probe::lit_pixels().size()), expected);
}

struct WidthCase {
    int16 width;
    int columns;
};

void PrintTo(const WidthCase& c, std::ostream* os) {
    *os << "width " << c.width;
}

class WindowColumnsTest : public BuildingsTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(WindowColumnsTest, WholeColumnsOf86PixelsSitCentred) {
    const WidthCase c = GetParam();
    constexpr int16 left = 100, roof = 80;
    set_building(1, left, roof, c.width, 10);
    run_frame(0);
    const int rest = c.width % 86;
    const int inset_left = rest / 2 + 3, inset_right = (rest + 1) / 2 + 3;
    EXPECT_EQ(J, inset_left);

    for (int k = 0; k < c.columns; ++k) {
        bool any_lit = false;
        for (int top = roof + inset_left; top <= 479; top += 86) {
            const int16 x = static_cast<int16>(left + inset_left + 86 * k);
            const int16 y = static_cast<int16>(top);
            any_lit = any_lit || window_lit(x, y);
            EXPECT_EQ(window_box_at(x, y, 10), window_lit(x, y)) << x << ", " << y;
        }
        ASSERT_TRUE(any_lit) << "column " << k << " shows nothing to count";
    }
    // Between the walls, below the roof: exactly the columns, inset on both sides.
    const probe::Bounds inside = bounds_in(left + 1, roof + 1, left + c.width - 1, 479);
    if (c.columns == 0) {
        EXPECT_TRUE(inside.empty());
    } else {
        EXPECT_EQ(inside.left, left + inset_left);
        EXPECT_EQ(inside.right, left + c.width - inset_right);
    }
    EXPECT_TRUE(bounds_in(left + c.width + 1, 0, 639, 479).empty()) << "nothing beyond the wall";
}

INSTANTIATE_TEST_SUITE_P(Widths, WindowColumnsTest,
                         ::testing::Values(WidthCase{60, 0}, WidthCase{85, 0}, WidthCase{86, 1},
                                           WidthCase{171, 1}, WidthCase{172, 2}, WidthCase{257, 2},
                                           WidthCase{258, 3}, WidthCase{343, 3}));

TEST_F(BuildingsTest, AnEmptySlotIsNeitherErasedNorDrawn) {
    probe::fill_screen(7);
    set_building(2, 0, 100, 300, 0);
    run_frame(0);
    run_frame(9, 3, -3);
    EXPECT_EQ(probe::count_colour(7), SCREEN_WIDTH * SCREEN_HEIGHT);
}

TEST_F(BuildingsTest, WithoutWindowsABuildingIsARoofAndTwoWallsToTheBottomRow) {
    WINDOWON = 0;
    set_building(1, 100, 300, 200, 11);
    for (const int16 shakey : {0, 5, -5}) {
        clear_screen();
        run_frame(0, 0, shakey);
        run_frame(0, 0, shakey); // erased and drawn in place
        const int roof = 300 + shakey;
        EXPECT_EQ(probe::count_colour(11), 201 + 2 * (479 - roof)) << "shake " << shakey;
        EXPECT_EQ(bounds_in(0, 0, 639, 479).bottom, 479) << "the bottom corner is not shaken";
        for (int x = 101; x < 300; ++x) EXPECT_EQ(screen().at(x, 479), 0) << "no bottom edge";
        EXPECT_EQ(screen().at(100, roof), 11);
        EXPECT_EQ(screen().at(300, 479), 11);
    }
}

TEST_F(BuildingsTest, ErasingLeavesNoTraceAsTheCameraScrollsAndThePictureShakes) {
    // The windows' erases come one by one between the draws, so an old window can
    // cut a fresh one drawn just before it once the picture moves 6 pixels (the gap
    // between windows) to the right or down, or an old window a fresh wall once it
    // moves by the window inset. Here the moves stay short of both and the gaps
    // between buildings are wider than any move: the screen must be exactly the
    // fresh picture.
    set_building(1, 10, 200, 136, 10);  // one column, insets 28
    set_building(2, 200, 120, 232, 11); // two columns, insets 33
    set_building(3, 480, 350, 299, 12); // three columns, insets 23 and 24
    set_building(4, 300, 100, 200, 0);  // empty slot
    set_building(6, 830, 300, 500, 9);  // five columns, insets 38
    struct View {
        int16 across, shakex, shakey;
    };
    const std::vector<View> frames = {
        {0, 0, 0},  {9, 0, 0},  {18, 5, -5}, {27, -5, 0}, {27, 0, 5},  {36, -5, -5}, {45, 0, 0},
        {54, 5, 5}, {54, 3, 2}, {54, 1, 1},  {54, 0, 0},  {63, -4, 3}, {72, 0, -2},  {72, 0, 0}};
    for (std::size_t n = 0; n < frames.size(); ++n) {
        run_frame(frames[n].across, frames[n].shakex, frames[n].shakey);
        const ScreenBuffer fresh = fresh_skyline();
        ASSERT_GT(probe::lit_pixels(fresh).size(), 0u);
        EXPECT_EQ(differing_pixels(screen(), fresh), 0) << "frame " << n;
    }
}

TEST_F(BuildingsTest, ScrollingWithABounceShakeLeavesNoTraceOfTheOldPicture) {
    // Windows 3 pixels from the walls and a shake of 10: old windows' erases may nick
    // this frame's walls and windows, but nothing of the old picture stays.
    set_building(1, 100, 150, 172, 10);
    set_building(2, 300, 250, 258, 11);
    const int16 shakex[] = {0, 10, -8, 7, -6, 5, -4, 3, -3, 2, -1, 0};
    const int16 shakey[] = {0, -10, 8, -7, 6, -5, 4, -3, 2, -2, 1, 0};
    for (int n = 0; n < 12; ++n) {
        run_frame(static_cast<int16>(9 * n), shakex[n], shakey[n]);
        EXPECT_EQ(leftover_pixels(screen(), fresh_skyline()), 0) << "frame " << n;
    }
}

TEST_F(BuildingsTest, TheWindowPatternBelongsToTheBuildingAndScrollsWithIt) {
    set_building(1, 20, 100, 400, 13);
    set_building(2, 450, 200, 300, 12);
    run_frame(0);
    const ScreenBuffer before = screen();
    run_frame(23); // not a multiple of 4 or 8: a pattern from screen places would change
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x + 23 < SCREEN_WIDTH; ++x)
            ASSERT_EQ(screen().at(x, y), before.at(x + 23, y)) << x << ", " << y;
}

TEST_F(BuildingsTest, AReplacedRecordLeavesTheOldPictureOnTheScreen) {
    // The erase works from the record as it is now, not from what was drawn.
    set_building(1, 50, 300, 100, 10);
    run_frame(0);
    set_building(1, 400, 200, 100, 12);
    run_frame(0);
    EXPECT_EQ(screen().at(50, 300), 10);
    EXPECT_EQ(screen().at(150, 479), 10);
    EXPECT_EQ(screen().at(400, 200), 12);
}

} // namespace
} // namespace trevlo
