// The rasteriser: rounding, clipping, lines, boxes, circles, ellipses, arcs and the
// graphics cursor that the game's chains of relative lines rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "numeric/numeric.h"
#include "picture/screen.h"
#include "picture/text.h"
#include "support/screen_probe.h"

namespace trevlo {
namespace {

using probe::Spot;

// Passed as a coordinate and as a radius to show that such a value is taken as 0 rather than
// reaching the clipping arithmetic, where comparisons with it would be false.
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();

// Tests share one global screen through screen(), so the fixture blanks it first. A test that
// draws several pictures has to clear again between them, either directly or through drawn_by.
class ScreenTest : public ::testing::Test {
  protected:
    // Clearing also homes the text cursor but leaves the graphics cursor where the last drawing
    // put it. A test must therefore start from an absolute point before it can expect a particular
    // result from step().
    void SetUp() override { clear_screen(); }
};

// Clearing first means the returned pixels belong to this draw alone. The picture stays on the
// screen afterwards, and many callers rely on that by calling lit() or probe::lit_bounds() next.
// Pixels drawn in colour 0 do not show up in the result.
std::vector<Spot> drawn_by(const std::function<void()>& draw) {
    clear_screen();
    draw();
    return probe::lit_pixels();
}

// Orders by row and then by column, so pixel lists gathered in different ways can be compared with
// ==. The list is taken by value, which leaves the caller's own list in its old order.
std::vector<Spot> sorted(std::vector<Spot> spots) {
    std::sort(spots.begin(), spots.end(),
              [](Spot a, Spot b) { return std::pair(a.y, a.x) < std::pair(b.y, b.x); });
    return spots;
}

// Lit means any colour but 0, so this cannot tell two visible colours apart. It makes no range
// check of its own before reading the pixel.
bool lit(int x, int y) {
    return screen().at(x, y) != 0;
}

// ---------------------------------------------------------------- screen and pixels

TEST(Palette, IsTheSixteenVgaColours) {
    // Bits 0, 1 and 2 of the index add 170 to blue, green and red, and bit 3 adds 85 to all three:
    // 9 is blue plus bright, {85, 85, 255}. Index 6 breaks the pattern with green at 85, which
    // makes it brown instead of dark yellow.
    const Rgb expected[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                              {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                              {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                              {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(PALETTE[i].r, expected[i].r) << "colour " << i;
        EXPECT_EQ(PALETTE[i].g, expected[i].g) << "colour " << i;
        EXPECT_EQ(PALETTE[i].b, expected[i].b) << "colour " << i;
    }
}

TEST_F(ScreenTest, OpenScreenClearsResetsTextAndCentresTheGraphicsCursor) {
    // The line, the text colour and the text position first move each piece of state away from its
    // opening value. Without this a reset that did nothing could pass. The diagonal also leaves
    // the graphics cursor at (639, 479).
    draw_line(at(0, 0), at(639, 479), 5);
    set_text_colour(4);
    locate(7, 9);
    open_screen();
    EXPECT_TRUE(probe::lit_pixels().empty());
    EXPECT_EQ(text_colour(), 15);
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_EQ(graphics_cursor().x, 320);
    EXPECT_EQ(graphics_cursor().y, 240);
    // Drawing through a zero offset shows that relative points really start from the centre, not
    // just that graphics_cursor() reports it.
    draw_pixel(step(0, 0), 3);
    EXPECT_EQ(screen().at(320, 240), 3);
}

TEST_F(ScreenTest, ClearBlanksEveryPixelAndSendsTheTextCursorHome) {
    probe::fill_screen(9);
    locate(12, 40);
    clear_screen();
    EXPECT_EQ(probe::count_colour(0), SCREEN_WIDTH * SCREEN_HEIGHT);
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_column(), 1);
}

// The cases sit on both sides of each edge, then go to the limits of 16-bit integers, and finally
// to 1e30, which fits no integer type. Such a value must be clipped and not wrap round to a
// visible column or row.
TEST_F(ScreenTest, PixelsAtTheEdgesAreDrawnAndBeyondThemClipped) {
    const struct {
        float x, y;
        bool visible;
    } cases[] = {{0, 0, true},       {639, 0, true},    {0, 479, true},   {639, 479, true},
                 {-1, 0, false},     {640, 10, false},  {10, -1, false},  {10, 480, false},
                 {-32768, 5, false}, {32767, 5, false}, {5, 1e30f, false}};
    for (const auto& c : cases) {
        clear_screen();
        draw_pixel(at(c.x, c.y), 12);
        const auto spots = probe::lit_pixels();
        // The casts to int are made only for visible cases. Converting 1e30f to int is undefined
        // in C++, so the clipped cases must not build an expected Spot from their coordinates.
        if (c.visible) {
            ASSERT_EQ(spots.size(), 1u) << c.x << "," << c.y;
            EXPECT_EQ(spots[0], (Spot{static_cast<int>(c.x), static_cast<int>(c.y)}));
        } else {
            EXPECT_TRUE(spots.empty()) << c.x << "," << c.y;
        }
    }
}

TEST_F(ScreenTest, ColoursBeyondFifteenUseTheLowFourBits) {
    const struct {
        int given, drawn;
    } cases[] = {{15, 15}, {16, 0}, {17, 1}, {31, 15}, {255, 15}, {-1, 15}, {-16, 0}};
    for (const auto& c : cases) {
        // Colour 7 is laid down first so that a result of 0 proves a write took place. The drawn
        // colour is the given one masked with 15: 17 gives 1, -1 gives 15, and 16 and -16 give 0,
        // which blanks the pixel.
        draw_pixel(at(3, 3), 7);
        draw_pixel(at(3, 3), c.given);
        EXPECT_EQ(screen().at(3, 3), c.drawn) << "colour " << c.given;
    }
}

// A tie goes to the even neighbour, so 10.5 becomes 10 while 11.5 becomes 12, and 638.5 stays on
// the screen as 638. The graphics cursor must hold the rounded position, because later relative
// moves add to it.
TEST_F(ScreenTest, CoordinatesRoundHalfToEven) {
    const struct {
        float x, y;
        int ex, ey;
    } cases[] = {{10.5f, 11.5f, 10, 12},     {2.5f, 3.5f, 2, 4},   {0.5f, 1.5f, 0, 2},
                 {-0.5f, 0.4f, 0, 0},        {4.49f, 4.51f, 4, 5}, {638.5f, 478.5f, 638, 478},
                 {100.25f, 99.75f, 100, 100}};
    for (const auto& c : cases) {
        clear_screen();
        draw_pixel(at(c.x, c.y), 1);
        const auto spots = probe::lit_pixels();
        ASSERT_EQ(spots.size(), 1u);
        EXPECT_EQ(spots[0], (Spot{c.ex, c.ey})) << c.x << "," << c.y;
        EXPECT_EQ(graphics_cursor().x, c.ex);
        EXPECT_EQ(graphics_cursor().y, c.ey);
    }
    clear_screen();
    // The tie falls on the even 640 rather than the odd 639, so the last column cannot be reached
    // from its upper half.
    draw_pixel(at(639.5f, 10), 1); // 640: just off the right edge
    EXPECT_TRUE(probe::lit_pixels().empty());
}

TEST_F(ScreenTest, RelativeOffsetsAreRoundedBeforeTheyAreAdded) {
    draw_pixel(at(11, 11), 1);
    draw_pixel(step(2.5f, 0.5f), 2); // 11 + 2 and 11 + 0, not 13.5 -> 14 and 11.5 -> 12
    EXPECT_EQ(screen().at(13, 11), 2);
    EXPECT_EQ(probe::count_colour(2), 1);

    clear_screen();
    // The second point is relative to the first point of the same call, after that one has been
    // rounded, and not to the cursor left by the previous call.
    draw_line(at(20.5f, 21.5f), step(2.5f, 0.5f), 3); // first (20, 22), second (22, 22)
    EXPECT_EQ(sorted(probe::lit_pixels()), (std::vector<Spot>{{20, 22}, {21, 22}, {22, 22}}));
    EXPECT_EQ(graphics_cursor().x, 22);
    EXPECT_EQ(graphics_cursor().y, 22);

    clear_screen();
    // The clear has kept the cursor at (22, 22), which this call depends on. The first offset
    // rounds to (2, 0) and gives (24, 22); the second rounds to (0, 4) and is added to that.
    draw_line(step(1.5f, -0.5f), step(0, 3.5f), 4); // from cursor (22, 22): (24, 22)-(24, 26)
    EXPECT_EQ(probe::lit_bounds().left, 24);
    EXPECT_EQ(probe::lit_bounds().top, 22);
    EXPECT_EQ(probe::lit_bounds().bottom, 26);
}

// ---------------------------------------------------------------- lines

TEST_F(ScreenTest, LinesMatchBresenhamInEveryDirectionAndEitherWay) {
    // The ends lie up to 36 columns and 24 rows from the start, in both directions. Both loops
    // pass through 0, so upright lines, level lines and the single point are covered along with
    // the slopes.
    for (int dx = -12; dx <= 12; dx += 3) {
        for (int dy = -12; dy <= 12; dy += 2) {
            const int x0 = 300, y0 = 200, x1 = x0 + dx * 3, y1 = y0 + dy * 2;
            const auto expected = probe::reference_line(x0, y0, x1, y1);
            const auto forward = drawn_by([&] { draw_line(at(x0, y0), at(x1, y1), 14); });
            // Must run before the backward line is drawn, since drawn_by clears the screen and the
            // check would then look at the other picture.
            EXPECT_TRUE(lit(x0, y0) && lit(x1, y1)) << dx << "," << dy;
            const auto backward = drawn_by([&] { draw_line(at(x1, y1), at(x0, y0), 14); });
            EXPECT_EQ(sorted(forward), expected) << dx << "," << dy;
            // A line must light the same pixels from either end. Otherwise drawing it one way and
            // erasing it the other would leave specks behind.
            EXPECT_EQ(forward, backward) << dx << "," << dy;
            // A line takes one pixel for each step along its longer axis, plus the starting one:
            // 36 across and 24 down gives 37 pixels. A higher count would mean doubled corners, a
            // lower one gaps.
            const auto longer = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
            EXPECT_EQ(forward.size(), static_cast<std::size_t>(longer + 1));
            EXPECT_TRUE(probe::connected(forward));
        }
    }
}

// True if, within the rectangle, the screen shows exactly these pixels; they are then
// blanked again, so the next check starts from an empty screen without a full clear.
bool shows_exactly(const std::vector<Spot>& spots, probe::Bounds within) {
    // Clamping keeps the scan inside the pixel array. If the rectangle lies wholly off the screen
    // it comes out empty, the count stays 0, and the check passes only when no pixels were
    // expected.
    within = {std::max(within.left, 0), std::max(within.top, 0),
              std::min(within.right, SCREEN_WIDTH - 1), std::min(within.bottom, SCREEN_HEIGHT - 1)};
    std::size_t lit_count = 0;
    // The empty test matters for a rectangle off to one side, whose rows can still be valid. Its
    // left would lie beyond its right, and std::count could be given a reversed range.
    for (int y = within.top; y <= within.bottom && !within.empty(); ++y) {
        const auto row = screen().pixels.begin() + y * SCREEN_WIDTH;
        // Counts the zeros in the row and subtracts them from the width. The right column belongs
        // to the rectangle, hence the + 1 on the end iterator.
        lit_count += static_cast<std::size_t>(
            within.width() - std::count(row + within.left, row + within.right + 1, 0));
    }
    // Equal counts together with every expected pixel being lit mean that the two sets are the
    // same, so no search for stray pixels is needed.
    bool all_there = lit_count == spots.size();
    // The spots must lie on the screen, because they index the pixel array directly, and must be
    // distinct: the first visit blanks a pixel, so a repeated spot would be found unlit and fail
    // the check.
    for (const Spot p : spots) {
        all_there = all_there && lit(p.x, p.y);
        screen().pixels[static_cast<std::size_t>(p.y * SCREEN_WIDTH + p.x)] = 0;
    }
    return all_there;
}

// Where a line enters or leaves the screen its first pixel there must be the one the
// whole line has: random lines across every edge, short and long, steep and flat.
TEST_F(ScreenTest, LinesNearAndAcrossTheEdgesMatchBresenham) {
    // The fixed seed makes the generator give the same sequence on each run, so a failing line can
    // be reproduced.
    std::mt19937 random(20240607);
    std::uniform_int_distribution<int> far_x(-2000, 2640), far_y(-2000, 2480);
    std::uniform_int_distribution<int> edge_x(-40, 40), edge_y(-40, 40), choice(0, 3);
    // Puts one coordinate within 40 pixels of one of the four edges and leaves the other anywhere.
    // The remainder keeps the sign of a negative value, so that free coordinate can also fall off
    // the screen, down to -639 or -479.
    auto near_edge = [&](int& x, int& y) {
        const int side = choice(random);
        x = side == 0 ? edge_x(random) : side == 1 ? 639 + edge_x(random) : far_x(random) % 640;
        y = side == 2 ? edge_y(random) : side == 3 ? 479 + edge_y(random) : far_y(random) % 480;
    };
    const probe::Bounds whole_screen{0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};
    for (int i = 0; i < 20000; ++i) {
        int x0, y0, x1, y1;
        // One line in sixteen joins two points anywhere in the far range and is checked against
        // the whole screen. The others are short and are checked only around themselves, which
        // keeps 20000 rounds quick.
        if (i % 16 == 0) {
            x0 = far_x(random), y0 = far_y(random), x1 = far_x(random), y1 = far_y(random);
        } else {
            near_edge(x0, y0);
            // The factors stretch the offset to at most 120 columns and 80 rows, and their
            // different cycles mix flat and steep lines.
            x1 = x0 + edge_x(random) * (i % 3 + 1);
            y1 = y0 + edge_y(random) * (i % 2 + 1);
        }
        draw_line(at(x0, y0), at(x1, y1), 10);
        // The margin of 2 takes in pixels that have strayed just beside the line. A stray further
        // away stays lit, and a later whole-screen check can still count it.
        const probe::Bounds around{std::min(x0, x1) - 2, std::min(y0, y1) - 2, std::max(x0, x1) + 2,
                                   std::max(y0, y1) + 2};
        ASSERT_TRUE(shows_exactly(probe::reference_line(x0, y0, x1, y1),
                                  i % 16 == 0 ? whole_screen : around))
            << "(" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ")";
    }
}

// The ends lie far outside the screen, so a clipper that moves an end to the edge and starts a new
// line there would pick different pixels. The visible part has to keep the stepping of the full
// line.
TEST_F(ScreenTest, LongLinesFromFarOffDrawExactlyTheirOnScreenPart) {
    const struct {
        float x0, y0, x1, y1;
    } cases[] = {
        {-60000, -30000, 60000, 30001},   {-32768, 240, 32767, 241},      {320, -32768, 321, 32767},
        {-40000, 100000, 40000, -100000}, {-32768, -32768, 32767, 32767}, {700, 130, -65000, 131},
        {-32768, 479, 32767, 0},          {12345, -54321, 100, 400},      {-100000, 3, 100000, 470},
    };
    for (const auto& c : cases) {
        const auto drawn = drawn_by([&] { draw_line(at(c.x0, c.y0), at(c.x1, c.y1), 11); });
        // Guards against an empty match: if the drawing and the reference both gave nothing, the
        // comparison below would pass without testing anything.
        EXPECT_FALSE(drawn.empty());
        // The coordinates are whole numbers well below 2^24, so the floats hold them exactly and
        // the casts give the reference the same end points. It takes 64-bit values, as products of
        // such lengths overflow 32 bits.
        EXPECT_EQ(sorted(drawn), probe::reference_line(static_cast<std::int64_t>(c.x0),
                                                       static_cast<std::int64_t>(c.y0),
                                                       static_cast<std::int64_t>(c.x1),
                                                       static_cast<std::int64_t>(c.y1)))
            << "(" << c.x0 << "," << c.y0 << ")-(" << c.x1 << "," << c.y1 << ")";
    }
}

TEST_F(ScreenTest, HugeCoordinatesAreCheapAndStillCrossTheScreen) {
    const auto started = std::chrono::steady_clock::now();
    // Walking just one of these lines pixel by pixel would take two billion steps. 2000 rounds of
    // seven shapes fit in the time limit only if the work depends on the visible part and not on
    // the length.
    for (int i = 0; i < 2000; ++i) {
        draw_line(at(-1e9f, 240), at(1e9f, 240), 1);
        draw_line(at(-1e30f, -1e30f), at(1e30f, 1e30f), 1);
        draw_line(at(-INFINITE, 0), at(INFINITE, 479), 1);
        draw_box(at(-1e9f, 100), at(1e9f, 1e9f), 1);
        draw_circle(at(320, 240), 1e30f, 1);
        draw_circle(at(1e30f, 240), 30, 1);
        draw_arc(at(320, 240), 3e9f, 1, 0, 1);
    }
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, 2.0);
    // Speed alone could come from dropping huge shapes altogether, so the two that certainly cross
    // the screen are checked along their full width.
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        EXPECT_TRUE(lit(x, 240)) << x; // the horizontal line
        EXPECT_TRUE(lit(x, 100)) << x; // the top edge of the box
    }
}

TEST_F(ScreenTest, NotANumberCountsAsZero) {
    const auto expected = drawn_by([] { draw_line(at(0, 0), at(100, 0), 6); });
    // The first point must become (0, 0), so the picture has to equal the one drawn from there.
    const auto drawn = drawn_by([] { draw_line(at(NOT_A_NUMBER, NOT_A_NUMBER), at(100, 0), 6); });
    EXPECT_EQ(drawn, expected);
    clear_screen();
    draw_circle(at(NOT_A_NUMBER, 50), NOT_A_NUMBER, 6); // radius 0 at (0, 50): one pixel
    EXPECT_EQ(probe::lit_pixels(), (std::vector<Spot>{{0, 50}}));
}

// ---------------------------------------------------------------- shapes entirely off screen

TEST_F(ScreenTest, ShapesEntirelyOffTheScreenDrawNothing) {
    // Two lines have bounding boxes that overlap the screen although they miss it. On the first x
    // + y is -50, so x and y are never both 0 or more; on the second it is 1200, while the bottom
    // right corner has 639 + 479 = 1118. The circles of radius 30000 and more surround the screen,
    // whose corners are only about 400 from the centre.
    const std::function<void()> shapes[] = {
        [] { draw_line(at(-32768, -32768), at(-1, -1), 9); },
        [] { draw_line(at(640, -5), at(32767, 32767), 9); },
        [] { draw_line(at(-32768, 480), at(32767, 480), 9); },
        [] { draw_line(at(-100, 50), at(50, -100), 9); },   // box overlaps, line passes by
        [] { draw_line(at(1000, 200), at(200, 1000), 9); }, // past the bottom right corner
        [] { draw_line(at(1e30f, 0), at(1e30f, 479), 9); },
        [] { draw_box(at(-32768, -32768), at(32767, 32767), 9); }, // the screen inside it
        [] { draw_box(at(-20, -20), at(660, 500), 9); },
        [] { draw_box(at(32767, 32767), at(700, 500), 9); },
        [] { draw_circle(at(-32768, -32768), 100, 9); },
        [] { draw_circle(at(320, -100), 99, 9); }, // lowest point at row -1
        [] { draw_circle(at(-50, 240), 49, 9); },  // rightmost point at column -1
        [] { draw_circle(at(320, 240), 30000, 9); },
        [] { draw_circle(at(320, 240), 32767, 9); },
        [] { draw_ellipse(at(320, 600), 200, 9, 0.5f); }, // top at row 500
        [] { draw_ellipse(at(-32768, 32767), 32767, 9, 3.0f); },
        [] { draw_arc(at(32767, -32768), 20, 9, 3.14159f, 0); },
        [] { draw_arc(at(320, 700), 200, 9, 0.570795f, 2.570795f); },
        [] { draw_arc(at(320, 240), 30000, 9, 4.712385f, 1.570795f, 0.5f); },
        [] { draw_pixel(at(32767, -32768), 9); },
        [] { draw_pixel(at(-INFINITE, INFINITE), 9); },
        [] { draw_circle(at(320, 240), -1, 9); },
        [] { draw_circle(at(320, 240), -1e30f, 9); },
        [] { draw_ellipse(at(320, 240), 10, 9, -1.0f); },
    };
    int index = 0;
    for (const auto& shape : shapes) {
        EXPECT_TRUE(drawn_by(shape).empty()) << "shape " << index;
        ++index;
    }
}

// ---------------------------------------------------------------- boxes

TEST_F(ScreenTest, BoxCornersInEitherOrderDrawTheSameOutline) {
    // The same rectangle given by each of its two diagonals, in both directions. The pixels must
    // not depend on the choice, but the cursor must: it ends on the second corner as passed and
    // not on a sorted one.
    const Point corners[4][2] = {{at(100, 50), at(140, 80)},
                                 {at(140, 80), at(100, 50)},
                                 {at(100, 80), at(140, 50)},
                                 {at(140, 50), at(100, 80)}};
    const auto first = drawn_by([&] { draw_box(corners[0][0], corners[0][1], 13); });
    for (const auto& pair : corners) {
        EXPECT_EQ(drawn_by([&] { draw_box(pair[0], pair[1], 13); }), first);
        EXPECT_EQ(graphics_cursor().x, static_cast<int>(pair[1].x)); // the second corner as given
        EXPECT_EQ(graphics_cursor().y, static_cast<int>(pair[1].y));
    }
    // Two rows of 41 and two columns of 31 count the four corners twice, so 4 is taken off: 82 +
    // 62 - 4 = 140.
    EXPECT_EQ(first.size(), 2u * 41 + 2u * 31 - 4);
    const auto bounds = probe::lit_bounds();
    EXPECT_EQ(bounds.left, 100);
    EXPECT_EQ(bounds.right, 140);
    EXPECT_EQ(bounds.top, 50);
    EXPECT_EQ(bounds.bottom, 80);
    // Only the outline may be drawn, so the inside has to stay blank.
    for (int y = 51; y < 80; ++y)
        for (int x = 101; x < 140; ++x) ASSERT_FALSE(lit(x, y)) << "filled at " << x << "," << y;
}

TEST_F(ScreenTest, DegenerateAndClippedBoxes) {
    // Collapsed boxes must not count a pixel twice or lose one. In the last case the top edge
    // shows columns 600 to 639 and the left edge rows 400 to 479; they share the corner, which
    // leaves 119.
    const struct {
        float x0, y0, x1, y1;
        std::size_t pixels;
    } cases[] = {
        {10, 10, 10, 10, 1},               // a point
        {10, 10, 20, 10, 11},              // a flat line
        {30, 40, 30, 20, 21},              // an upright line
        {-10, 100, 700, 200, 1280},        // both side edges off the screen: two rows remain
        {600, 400, 700, 500, 40 + 80 - 1}, // only the top and left edges show
    };
    for (const auto& c : cases) {
        const auto drawn = drawn_by([&] { draw_box(at(c.x0, c.y0), at(c.x1, c.y1), 2); });
        EXPECT_EQ(drawn.size(), c.pixels) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

TEST_F(ScreenTest, BuildingOutlineRunningPastTheBottom) {
    // A building is the box from its roof corner down to row 480, just off the screen.
    draw_box(at(200, 300), at(260, 480), 9);
    EXPECT_TRUE(lit(200, 300) && lit(260, 300) && lit(200, 479) && lit(260, 479));
    EXPECT_FALSE(lit(230, 479)); // no bottom edge on the screen
    // The roof is 61 pixels wide, and each wall adds rows 301 to 479, which is 179. The roof row
    // already holds the top pixel of both walls.
    EXPECT_EQ(probe::lit_pixels().size(), 61u + 2u * 179u);
}

// ---------------------------------------------------------------- circles and ellipses

struct ExpectedRadii {
    int x, y;
};

// The radii as the game defines them: the radius is the larger of the two, each
// rounded half to even after the aspect is applied.
ExpectedRadii radii_for(float radius, float aspect) {
    // An aspect below 1 shrinks the vertical radius and one above 1 the horizontal. Scaling comes
    // before rounding: radius 5.4 at 0.5 gives 5 and 2.7 -> 3, whereas halving the rounded 5 would
    // give 2.5 -> 2.
    if (aspect < 1) return {int(round_half_even(radius)), int(round_half_even(radius * aspect))};
    if (aspect > 1) return {int(round_half_even(radius / aspect)), int(round_half_even(radius))};
    return {int(round_half_even(radius)), int(round_half_even(radius))};
}

TEST_F(ScreenTest, OutlinesAreClosedConnectedAndSymmetric) {
    const float aspects[] = {0.2f, 1.0f / 3.0f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f, 3.0f, 5.0f};
    const int cx = 320, cy = 240;
    for (float aspect : aspects) {
        for (int radius = 0; radius <= 40; ++radius) {
            SCOPED_TRACE(::testing::Message() << "radius " << radius << " aspect " << aspect);
            const auto spots = drawn_by([&] { draw_ellipse(at(cx, cy), radius, 7, aspect); });
            const ExpectedRadii r = radii_for(static_cast<float>(radius), aspect);
            const auto bounds = probe::lit_bounds();
            // The bounds are read from the picture drawn_by has left on the screen. Each side has
            // to be reached exactly, which also shows that the outline is centred.
            ASSERT_EQ(bounds.left, cx - r.x);
            ASSERT_EQ(bounds.right, cx + r.x);
            ASSERT_EQ(bounds.top, cy - r.y);
            ASSERT_EQ(bounds.bottom, cy + r.y);
            ASSERT_TRUE(probe::connected(spots));
            for (const Spot p : spots) {
                // Mirroring about the centre maps x to 2 * cx - x and y to 2 * cy - y. Checking
                // both mirrors for each pixel covers all four quarters.
                ASSERT_TRUE(lit(2 * cx - p.x, p.y) && lit(p.x, 2 * cy - p.y)) << p.x << "," << p.y;
            }
            // With a radius of 0 the outline collapses to a line through the centre and has no
            // inside. Otherwise the centre must be blank, and a fill starting there must not leak
            // out through a gap.
            if (r.x >= 1 && r.y >= 1) {
                ASSERT_FALSE(lit(cx, cy));
                ASSERT_FALSE(probe::flood_escapes(cx, cy, bounds));
            }
        }
    }
}

TEST_F(ScreenTest, CirclePixelsLieOnTheCircle) {
    for (int radius = 1; radius <= 60; ++radius) {
        for (const Spot p : drawn_by([&] { draw_circle(at(320, 240), radius, 15); })) {
            const double d = std::hypot(p.x - 320, p.y - 240);
            // Rounding along one axis can put a pixel half a pixel from the true circle. 0.75
            // leaves room for that but still rejects a pixel a whole step too far in or out.
            ASSERT_NEAR(d, radius, 0.75) << "radius " << radius << " at " << p.x << "," << p.y;
        }
    }
}

TEST_F(ScreenTest, RadiiAndCentresRoundHalfToEven) {
    const struct {
        float x, y, radius;
        int ex, ey, eradius;
    } cases[] = {
        {100, 100, 2.5f, 100, 100, 2}, {100, 100, 3.5f, 100, 100, 4},
        {100, 100, 1.5f, 100, 100, 2}, {100, 100, 0.5f, 100, 100, 0},
        {10.5f, 11.5f, 3, 10, 12, 3},  {9.5f, 20.5f, 5.5f, 10, 20, 6},
    };
    for (const auto& c : cases) {
        // The expected picture comes from the same function with whole numbers, so only the
        // rounding is under test. A radius of 5.5 must look like 6, and 2.5 like 2.
        const auto expected = drawn_by([&] { draw_circle(at(c.ex, c.ey), c.eradius, 4); });
        const auto drawn = drawn_by([&] { draw_circle(at(c.x, c.y), c.radius, 4); });
        EXPECT_EQ(drawn, expected) << c.x << "," << c.y << " r " << c.radius;
        EXPECT_EQ(probe::lit_bounds().width(), 2 * c.eradius + 1);
        EXPECT_EQ(graphics_cursor().x, c.ex);
        EXPECT_EQ(graphics_cursor().y, c.ey);
    }
}

TEST_F(ScreenTest, RadiusZeroIsOnePixelAndNegativeIsNothing) {
    EXPECT_EQ(drawn_by([] { draw_circle(at(50, 60), 0, 5); }), (std::vector<Spot>{{50, 60}}));
    // Both scaled radii, 0.4 and 0.2, round to 0, which is still a valid shape of one pixel. Only
    // a negative radius draws nothing.
    EXPECT_EQ(drawn_by([] { draw_ellipse(at(50, 60), 0.4f, 5, 0.5f); }),
              (std::vector<Spot>{{50, 60}}));
    EXPECT_TRUE(drawn_by([] { draw_circle(at(50, 60), -1, 5); }).empty());
    EXPECT_TRUE(drawn_by([] { draw_arc(at(50, 60), -2, 5, 0, 3); }).empty());
    EXPECT_EQ(graphics_cursor().x, 50); // the centre even when nothing is drawn
    EXPECT_EQ(graphics_cursor().y, 60);
}

TEST_F(ScreenTest, AspectBelowOneFlattensAboveOneNarrows) {
    const struct {
        float radius, aspect;
        int width, height;
    } cases[] = {
        {8, 0.5f, 17, 9},            // the token's flat ellipse
        {8, 2.0f, 9, 17},            // and its tall one
        {5.4f, 0.5f, 11, 7},         // 2.7 rounds to 3: the radius is rounded after scaling
        {16, 2.0f, 17, 33},          // a searchlight lamp pointing sideways
        {16, 1.5f, 23, 33},          // 10.67 -> 11
        {9, 1.0f / 3.0f, 19, 7},     // the mouth of the normal ball
        {12.5f, 1.0f / 3.0f, 25, 9}, // a ball of radius 25: 12.5 -> 12 and 4.17 -> 4
        {10, 0.0f, 21, 1},           // flattened to a line
    };
    for (const auto& c : cases) {
        // Called for the picture it leaves behind; the returned list is not needed. A rounded
        // radius r spans 2 * r + 1 pixels, so 8 gives 17.
        drawn_by([&] { draw_ellipse(at(300, 200), c.radius, 11, c.aspect); });
        const auto bounds = probe::lit_bounds();
        EXPECT_EQ(bounds.width(), c.width) << c.radius << " aspect " << c.aspect;
        EXPECT_EQ(bounds.height(), c.height) << c.radius << " aspect " << c.aspect;
        // For a shape centred on column 300, the left and right ends add up to 600, as in 292 +
        // 308. This catches an outline of the right size that has shifted by a pixel.
        EXPECT_EQ(bounds.left + bounds.right, 600);
        EXPECT_EQ(bounds.top + bounds.bottom, 400);
    }
}

TEST_F(ScreenTest, TokenCircleMeetsBothEllipsesAtTheirEnds) {
    // The radii are 8 and 4 here and 4 and 8 in the tall one, so each touches the circle of radius
    // 8 at the ends of its long axis. The two ellipses are copied into sets because the screen is
    // cleared for the next shape.
    draw_ellipse(at(200, 200), 8, 10, 0.5f);
    const auto flat_pixels = probe::lit_pixels();
    const std::set<Spot> flat(flat_pixels.begin(), flat_pixels.end());
    clear_screen();
    draw_ellipse(at(200, 200), 8, 10, 2.0f);
    const auto tall_pixels = probe::lit_pixels();
    const std::set<Spot> tall(tall_pixels.begin(), tall_pixels.end());
    clear_screen();
    draw_circle(at(200, 200), 8, 10);
    for (const Spot end : {Spot{192, 200}, Spot{208, 200}}) {
        EXPECT_TRUE(flat.count(end) && lit(end.x, end.y));
    }
    for (const Spot end : {Spot{200, 192}, Spot{200, 208}}) {
        EXPECT_TRUE(tall.count(end) && lit(end.x, end.y));
    }
}

// ---------------------------------------------------------------- arcs

constexpr float LEFT = 3.14159f;
// Angles are in radians from the right-hand end and grow anticlockwise, so a quarter turn points
// up. LEFT, TOP and BOTTOM are multiples of 1.570795, each slightly short of the true angle, and
// an arc that ends on one must still reach the pixel at that end.
constexpr float TOP = 1.570795f;
constexpr float BOTTOM = 4.712385f;

std::vector<Spot> ellipse_pixels(int cx, int cy, float radius, float aspect) {
    return drawn_by([&] { draw_ellipse(at(cx, cy), radius, 3, aspect); });
}

std::vector<Spot> arc_pixels(int cx, int cy, float radius, float start, float stop, float aspect) {
    return drawn_by([&] { draw_arc(at(cx, cy), radius, 3, start, stop, aspect); });
}

// Keeps the order of the input, so the result can be compared directly with the pixel list of an
// arc.
std::vector<Spot> keep(const std::vector<Spot>& spots, const std::function<bool(Spot)>& wanted) {
    std::vector<Spot> kept;
    std::copy_if(spots.begin(), spots.end(), std::back_inserter(kept), wanted);
    return kept;
}

TEST_F(ScreenTest, HalfArcsAreExactlyTheirHalfOfTheEllipse) {
    // These are constants set from literals, which is why the lambdas below can read them without
    // capturing them. Values worked out at run time would not compile there.
    const int cx = 300, cy = 200;
    const struct {
        const char* name;
        float start, stop;
        std::function<bool(Spot)> in_half;
    } halves[] = {
        {"lower", LEFT, 0, [](Spot p) { return p.y >= cy; }},
        {"upper", 0, LEFT, [](Spot p) { return p.y <= cy; }},
        {"left", TOP, BOTTOM, [](Spot p) { return p.x <= cx; }},
        {"right through 0", BOTTOM, TOP, [](Spot p) { return p.x >= cx; }},
    };
    const float aspects[] = {1.0f, 1.0f / 3.0f, 0.5f, 2.0f, 3.0f};
    for (const auto& half : halves) {
        for (float aspect : aspects) {
            for (float radius : {1.0f, 2.0f, 6.0f, 9.0f, 18.0f, 40.0f}) {
                SCOPED_TRACE(::testing::Message()
                             << half.name << " radius " << radius << " aspect " << aspect);
                const auto whole = ellipse_pixels(cx, cy, radius, aspect);
                const auto arc = arc_pixels(cx, cy, radius, half.start, half.stop, aspect);
                EXPECT_EQ(arc, keep(whole, half.in_half));
                EXPECT_TRUE(probe::connected(arc));
            }
        }
    }
}

// Radius 6 round (100, 100) puts the shared ends at (100, 94) and (100, 106). Both halves must
// include them, or the nose would show a gap where the arcs meet.
TEST_F(ScreenTest, HelicopterNoseHalvesShareTopAndBottom) {
    const auto left = arc_pixels(100, 100, 6, TOP, BOTTOM, 1);
    const auto right = arc_pixels(100, 100, 6, BOTTOM, TOP, 1);
    for (const auto& half : {left, right}) {
        EXPECT_TRUE(std::count(half.begin(), half.end(), Spot{100, 94}));
        EXPECT_TRUE(std::count(half.begin(), half.end(), Spot{100, 106}));
    }
    EXPECT_EQ(left.size(), right.size());
}

TEST_F(ScreenTest, MouthIsTheLowerHalfOfAFlatEllipse) {
    // Radius 18: the mouth is centred 10 below the face's centre, 18 across, 3 deep.
    const auto mouth = arc_pixels(320, 250, 9, LEFT, 0, 1.0f / 3.0f);
    // The radii are 9 and 9 / 3 = 3. The top stays on the centre row, 250, because only the half
    // below it is drawn, ends included.
    const auto bounds = probe::lit_bounds();
    EXPECT_EQ(bounds.left, 311);
    EXPECT_EQ(bounds.right, 329);
    EXPECT_EQ(bounds.top, 250);
    EXPECT_EQ(bounds.bottom, 253);
    EXPECT_TRUE(probe::connected(mouth));
}

TEST_F(ScreenTest, UpperPartOfTheEnergyBonus) {
    // The angles lie one radian either side of TOP, so the arc is symmetrical about column 200.
    const float start = 0.570795f, stop = 2.570795f;
    const auto arc = arc_pixels(200, 200, 8, start, stop, 1);
    // Rows grow downwards, so the sine is subtracted. At the start angle 8 * cos is about 6.73 and
    // 8 * sin about 4.32, which gives (207, 196); the last point mirrors it at (193, 196).
    const Spot first{200 + int(round_half_even(8 * std::cos(start))),
                     200 - int(round_half_even(8 * std::sin(start)))};
    const Spot last{200 + int(round_half_even(8 * std::cos(stop))),
                    200 - int(round_half_even(8 * std::sin(stop)))};
    EXPECT_TRUE(lit(first.x, first.y));
    EXPECT_TRUE(lit(last.x, last.y));
    EXPECT_TRUE(lit(200, 192)); // 12 o'clock
    for (const Spot p : arc) {
        EXPECT_LT(p.y, 200);
        EXPECT_TRUE(lit(400 - p.x, p.y)) << "one radian either side of 12 o'clock";
    }
    EXPECT_TRUE(probe::connected(arc));
}

TEST_F(ScreenTest, ArcsHaveTheirEndPointsAndNoGaps) {
    // Pairing each angle with each other one, and with itself, covers arcs through 0, very short
    // arcs and nearly full turns.
    const float angles[] = {0.0f, 0.3f, 0.570795f, 1.0f, TOP,     2.570795f,
                            LEFT, 3.9f, BOTTOM,    5.5f, 6.28318f};
    for (float aspect : {1.0f, 1.0f / 3.0f, 2.0f, 0.75f}) {
        for (float radius : {2.0f, 6.0f, 8.0f, 13.0f, 25.0f}) {
            const auto whole = ellipse_pixels(250, 250, radius, aspect);
            const std::set<Spot> outline(whole.begin(), whole.end());
            const ExpectedRadii r = radii_for(radius, aspect);
            for (float start : angles) {
                for (float stop : angles) {
                    SCOPED_TRACE(::testing::Message() << "radius " << radius << " aspect " << aspect
                                                      << " " << start << " to " << stop);
                    const auto arc = arc_pixels(250, 250, radius, start, stop, aspect);
                    ASSERT_TRUE(probe::connected(arc));
                    // The ends are computed from the radii already rounded to whole pixels, as the
                    // outline uses those. Taking the unrounded radius could move an end to a
                    // neighbouring pixel.
                    const Spot ends[2] = {
                        {250 + int(round_half_even(r.x * std::cos(double(start)))),
                         250 - int(round_half_even(r.y * std::sin(double(start))))},
                        {250 + int(round_half_even(r.x * std::cos(double(stop)))),
                         250 - int(round_half_even(r.y * std::sin(double(stop))))}};
                    for (const Spot end : ends) ASSERT_TRUE(lit(end.x, end.y));
                    for (const Spot p : arc) {
                        // An end point is rounded from its exact angle and may fall beside the
                        // outline's own pixel, so the two ends are let through. The other pixels
                        // must belong to the full ellipse.
                        ASSERT_TRUE(outline.count(p) || p == ends[0] || p == ends[1])
                            << p.x << "," << p.y;
                    }
                }
            }
        }
    }
}

TEST_F(ScreenTest, ArcAnglesBeyondAWholeTurnWrap) {
    const float turn = 6.2831855f;
    const auto expected = arc_pixels(200, 200, 20, 1.0f, 2.0f, 1);
    // The stop is given one turn more than the start, so the difference between them exceeds a
    // whole turn. The short arc must still result, which means each angle is reduced by itself.
    EXPECT_EQ(arc_pixels(200, 200, 20, 1.0f + turn, 2.0f + 2 * turn, 1), expected);
    const auto through_zero = arc_pixels(200, 200, 20, 5.0f, 1.0f, 1);
    EXPECT_EQ(arc_pixels(200, 200, 20, 5.0f + 3 * turn, 1.0f + turn, 1), through_zero);
}

TEST_F(ScreenTest, ArcStoppingJustShortOfAWholeTurnIsTheWholeOutline) {
    const auto whole = ellipse_pixels(200, 200, 20, 1);
    // The stop lies just before the start, so the arc runs almost all the way round and must not
    // be mistaken for an empty one. The missing piece is about 0.0002 pixels long at this radius.
    const auto arc = arc_pixels(200, 200, 20, 1.0f, 0.99999f, 1);
    const std::set<Spot> drawn(arc.begin(), arc.end());
    // Tests that the outline is contained in the arc and not that they are equal, since an arc's
    // end pixels may lie beside the outline.
    for (const Spot p : whole) EXPECT_TRUE(drawn.count(p)) << p.x << "," << p.y;
}

// ---------------------------------------------------------------- erasing

TEST_F(ScreenTest, ColourZeroErasesExactlyWhatTheSameCallDrew) {
    // Each shape takes its colour as a parameter, so the same call both draws and erases. They use
    // absolute points, because the cursor has moved by the time of the second call.
    const std::function<void(int)> shapes[] = {
        [](int c) { draw_line(at(-500, 30), at(900, 333), c); },
        [](int c) { draw_line(at(10, 10), at(13, 470), c); },
        [](int c) { draw_box(at(400, 300), at(20, 60), c); },
        [](int c) { draw_circle(at(320.5f, 240.5f), 18, c); },
        [](int c) { draw_circle(at(5, 5), 30, c); },
        [](int c) { draw_ellipse(at(100, 400), 16, c, 1.7f); },
        [](int c) { draw_ellipse(at(600, 100), 8, c, 0.5f); },
        [](int c) { draw_arc(at(320, 250), 9, c, LEFT, 0, 1.0f / 3.0f); },
        [](int c) { draw_arc(at(630, 240), 40, c, BOTTOM, TOP); },
    };
    int index = 0;
    for (const auto& shape : shapes) {
        const auto drawn = drawn_by([&] { shape(9); });
        // Erasing cannot be seen on a blank screen. On a solid colour, the pixels that turn 0 are
        // exactly those the call has touched.
        probe::fill_screen(6);
        shape(0);
        std::vector<Spot> erased;
        // Collected row by row because the comparison with the list from drawn_by depends on
        // order.
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if (screen().at(x, y) == 0) erased.push_back({x, y});
        EXPECT_EQ(erased, drawn) << "shape " << index;
        ++index;
    }
}

// ---------------------------------------------------------------- the graphics cursor

TEST_F(ScreenTest, CursorFollowsEachOperation) {
    // The cursor ends on the last point of a line or box and on the centre of a round shape, even
    // when that position is off the screen. In the last case (5, 5) moves to (6, 6) and then to
    // (16, 16).
    const struct {
        std::function<void()> draw;
        int x, y;
    } cases[] = {
        {[] { draw_line(at(5, 6), at(70, 80), 1); }, 70, 80},
        {[] { draw_box(at(5, 6), at(-70, 80), 1); }, -70, 80},
        {[] { draw_circle(at(33, 44), 10, 1); }, 33, 44},
        {[] { draw_ellipse(at(-33, 4400), 10, 1, 0.5f); }, -33, 4400},
        {[] { draw_arc(at(123, 45), 6, 1, TOP, BOTTOM); }, 123, 45},
        {[] { draw_pixel(at(700, -9), 1); }, 700, -9},
        {[] {
             draw_pixel(at(5, 5), 1);
             draw_circle(step(10, -20), 3, 1);
         },
         15, -15},
        {[] {
             draw_pixel(at(5, 5), 1);
             draw_box(step(1, 1), step(10, 10), 1);
         },
         16, 16},
    };
    for (const auto& c : cases) {
        clear_screen();
        c.draw();
        EXPECT_EQ(graphics_cursor().x, c.x);
        EXPECT_EQ(graphics_cursor().y, c.y);
    }
}

TEST_F(ScreenTest, ChainLeavesTheScreenAndComesBack) {
    // The cursor must keep column 730 and not the clipped 639. From 639 the next line would end at
    // (539, 15) instead of (630, 15).
    draw_line(at(630, 10), step(100, 0), 5); // ends off the right edge at 730
    draw_line(step(0, 0), step(-100, 5), 5); // back to (630, 15)
    EXPECT_EQ(graphics_cursor().x, 630);
    EXPECT_EQ(graphics_cursor().y, 15);
    EXPECT_TRUE(lit(639, 10) && lit(630, 15));
    // Merges the visible parts of both lines. The set counts a pixel only once if both lines light
    // it, as the screen does, and sorting then gives the order used for the comparison.
    const auto expected = [] {
        auto a = probe::reference_line(630, 10, 730, 10);
        auto b = probe::reference_line(730, 10, 630, 15);
        std::set<Spot> both(a.begin(), a.end());
        both.insert(b.begin(), b.end());
        return sorted(std::vector<Spot>(both.begin(), both.end()));
    }();
    EXPECT_EQ(sorted(probe::lit_pixels()), expected);
}

// The helicopter's tail and skids: the chained moves give the same lines as the
// absolute corner table, facing either way.
TEST_F(ScreenTest, HelicopterTailChainMatchesItsAbsoluteLines) {
    const float sx = 100, sy = 100;
    // A factor of -1 mirrors the horizontal offsets for the other facing. Rounding must not break
    // the match, so both directions are compared.
    for (float s : {1.0f, -1.0f}) {
        const auto absolute = drawn_by([&] {
            draw_line(at(sx - 9 * s, sy - 6), at(sx - 25 * s, sy - 3), 12);
            draw_line(at(sx - 25 * s, sy - 3), at(sx - 9 * s, sy + 6), 12);
            draw_line(at(sx + 6 * s, sy + 6), at(sx + 6 * s, sy + 9), 12);
            draw_line(at(sx + 10 * s, sy + 9), at(sx + 2 * s, sy + 9), 12);
            draw_line(at(sx - 3 * s, sy + 6), at(sx - 3 * s, sy + 11), 12);
            draw_line(at(sx + s, sy + 11), at(sx - 7 * s, sy + 11), 12);
        });
        const auto chained = drawn_by([&] {
            draw_line(at(sx - 9 * s, sy - 6), step(-16 * s, 3), 12);
            draw_line(step(0, 0), step(16 * s, 9), 12);
            // A nonzero offset in the first point moves without drawing. Facing right, the cursor
            // at (91, 106) goes to (106, 106), and only the line from there down to (106, 109) is
            // drawn.
            draw_line(step(15 * s, 0), step(0, 3), 12);
            draw_line(step(4 * s, 0), step(-8 * s, 0), 12);
            draw_line(step(-5 * s, -3), step(0, 5), 12);
            draw_line(step(4 * s, 0), step(-8 * s, 0), 12);
        });
        EXPECT_EQ(chained, absolute) << "facing " << s;
        EXPECT_EQ(graphics_cursor().x, static_cast<int>(sx - 7 * s));
        EXPECT_EQ(graphics_cursor().y, static_cast<int>(sy + 11));
    }
}

// A line from whole numbers on the pixel grid draws the pixels, and leaves the cursor,
// of the same line from at() of those numbers made floats: on the screen, across its
// edges, from far off, beyond 2^24 where a float no longer holds every whole number,
// and with a relative second point; over a cursor left anywhere.
struct ScreenSnapshot {
    // A copy and not a reference, because the screen is cleared and redrawn before the two
    // pictures are compared.
    std::vector<std::uint8_t> pixels;
    Cursor cursor;
};
ScreenSnapshot snapshot() {
    const auto& p = screen().pixels;
    return {{p.begin(), p.end()}, graphics_cursor()};
}

TEST_F(ScreenTest, GridLinesDrawWhatTheirFloatTwinsDraw) {
    // As a float this value becomes 16777216, so the whole-number overload must start one column
    // lower than its argument says in order to match its float twin.
    constexpr std::int32_t BIG = 16777217; // 2^24 + 1: the float is 2^24
    struct Case {
        GridPoint from, to;
    };
    std::vector<Case> cases = {
        {{300, 200}, {300, 207}}, {{299, 199}, {301, 201}},    {{0, 0}, {15, 15}},
        {{639, 479}, {624, 464}}, {{639, 0}, {639, 15}},       {{-1, 5}, {3, 5}},
        {{636, 470}, {645, 482}}, {{5, -3}, {5, 3}},           {{100, 100}, {116, 100}},
        {{100, 100}, {115, 84}},  {{-30000, 240}, {700, 240}}, {{BIG, 0}, {BIG - 20, 4}},
        {{-BIG, 300}, {2, 300}},  {{2, BIG}, {2, 470}},        {{320, 240}, {320, 240}},
    };
    std::mt19937 random(20261224);
    std::uniform_int_distribution<std::int32_t> near(-40, 680), offset(-16, 16);
    for (int i = 0; i < 1500; ++i) {
        const GridPoint from{near(random), near(random)};
        cases.push_back({from, {from.x + offset(random), from.y + offset(random)}});
    }
    for (const Case& c : cases) {
        // Both runs start with the cursor at (12, 2), rounded from the halves, and with that pixel
        // lit. Neither run can then pass by picking up a cursor the other has left.
        draw_line(at(11.5f, 2.5f), at(11.5f, 2.5f), 3); // the cursor elsewhere
        draw_line(at(c.from), at(c.to), 9);
        const ScreenSnapshot floats = snapshot();
        clear_screen();
        draw_line(at(11.5f, 2.5f), at(11.5f, 2.5f), 3);
        draw_line(c.from, c.to, 9);
        const ScreenSnapshot whole = snapshot();
        clear_screen();
        ASSERT_EQ(whole.pixels, floats.pixels)
            << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
        ASSERT_EQ(whole.cursor.x, floats.cursor.x);
        ASSERT_EQ(whole.cursor.y, floats.cursor.y);
    }
    // The fractional offsets make the rounding of step() part of the comparison. The same point is
    // passed to both calls and is relative to their equal first points, so no cursor needs to be
    // set beforehand.
    std::uniform_real_distribution<float> reach(-16.5f, 16.5f);
    for (int i = 0; i < 1500; ++i) {
        const GridPoint from{near(random), near(random)};
        const Point to = step(reach(random), reach(random));
        draw_line(at(from), to, 9);
        const ScreenSnapshot floats = snapshot();
        clear_screen();
        draw_line(from, to, 9);
        const ScreenSnapshot whole = snapshot();
        clear_screen();
        ASSERT_EQ(whole.pixels, floats.pixels)
            << from.x << "," << from.y << " by " << to.x << "," << to.y;
        ASSERT_EQ(whole.cursor.x, floats.cursor.x);
        ASSERT_EQ(whole.cursor.y, floats.cursor.y);
    }
}

// A searchlight pointing straight up from the bottom row: five chained lines with
// rounded offsets make a strip 10 wide that runs off the top and returns to the lamp.
TEST_F(ScreenTest, SearchlightBeamChainClosesOnTheLamp) {
    // This angle is three quarters of a turn. The sine is added to the row here and not
    // subtracted, so -1 points up the screen. The offsets round to (5, 0), (0, -500), (-10, 0),
    // (0, 500) and (5, 0), which add up to zero.
    const float a = 4.712385f;
    const float offsets[5][2] = {
        {std::cos(a + 1.570795f) * 5, std::sin(a + 1.570795f) * 5},
        {std::cos(a) * 500, std::sin(a) * 500},
        {std::cos(a - 1.570795f) * 10, std::sin(a - 1.570795f) * 10},
        {std::cos(a + 3.14159f) * 500, std::sin(a + 3.14159f) * 500},
        {std::cos(a + 1.570795f) * 5, std::sin(a + 1.570795f) * 5},
    };
    draw_line(at(320, 479), step(offsets[0][0], offsets[0][1]), 14);
    // Each line starts at the rounded end of the one before. The beam goes up column 325 to row
    // -21, crosses to 315 out of sight and comes back down, so a cursor clipped at row 0 would
    // miss the lamp.
    for (int i = 1; i < 5; ++i) draw_line(step(0, 0), step(offsets[i][0], offsets[i][1]), 14);
    EXPECT_EQ(graphics_cursor().x, 320);
    EXPECT_EQ(graphics_cursor().y, 479);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        ASSERT_TRUE(lit(315, y) && lit(325, y)) << "row " << y;
        // The bottom row is left out because the first and last lines run along it, through the
        // lamp at column 320.
        if (y < 479) {
            ASSERT_FALSE(lit(320, y)) << "row " << y;
        }
    }
    // Two full columns of 480 pixels, plus columns 316 to 324 between them on the bottom row. The
    // joining line at the top is off the screen and adds nothing.
    EXPECT_EQ(probe::lit_pixels().size(), 2u * 480 + 9);
}

} // namespace
} // namespace trevlo
