// The rows drawing marks for presenting: exactly the rows a shape's pixels lie in, at
// every edge and far off, in the bands of columns its pixels span; and a picture
// presented from those rows or bands alone the same as one that compared every row.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "picture/present.h"
#include "picture/screen.h"
#include "picture/text.h"
#include "platform/random.h"

namespace trevlo {
namespace {

// Neither the ink nor the paper of text, so every pixel drawn changes.
constexpr std::uint8_t BACKGROUND = 7;
constexpr int INK = 15;

struct Place {
    float x, y;
};

// The middle, each edge and corner a little inside and a little beyond, far off, and
// astride the edges between bands of columns.
const Place PLACES[] = {{320, 240}, {0, 0},     {639, 479}, {2, 240},    {637, 240},  {128, 120},
                        {384, 360}, {250, 60},  {515, 300}, {320, 1},    {320, 478},  {-6, 240},
                        {645, 240}, {320, -7},  {320, 486}, {-9, -9},    {648, 488},  {-30, 470},
                        {660, 10},  {320, -70}, {320, 550}, {-900, 240}, {5e6f, 5e6f}};

struct Shape {
    const char* name;
    std::function<void(Place)> draw;
};

void print_at_place(Place p, std::string_view text) {
    // Text goes by cells: the place picks one, kept within the grid.
    const int row = std::clamp(static_cast<int>(p.y) / 16 + 1, 1, 30);
    const int column = std::clamp(static_cast<int>(p.x) / 8 + 1, 1, 80);
    locate(row, column);
    print_text(text, LineEnd::stay);
}

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> all = {
        {"pixel", [](Place p) { draw_pixel(at(p.x, p.y), INK); }},
        {"pixel relative",
         [](Place p) {
             draw_pixel(at(p.x, p.y), 0);
             draw_pixel(step(3, -2), INK);
         }},
        {"short line down", [](Place p) { draw_line(at(p.x, p.y), at(p.x + 7, p.y + 12), INK); }},
        {"short line up", [](Place p) { draw_line(at(p.x, p.y), at(p.x - 15, p.y - 15), INK); }},
        {"short grid line",
         [](Place p) {
             const auto x = static_cast<std::int32_t>(std::clamp(p.x, -1e6f, 1e6f));
             const auto y = static_cast<std::int32_t>(std::clamp(p.y, -1e6f, 1e6f));
             draw_line(grid(x, y), grid(x + 1, y + 4), INK);
         }},
        {"flat line", [](Place p) { draw_line(at(p.x - 300, p.y), at(p.x + 300, p.y), INK); }},
        {"tall line", [](Place p) { draw_line(at(p.x, p.y - 200), at(p.x, p.y + 200), INK); }},
        {"slant line",
         [](Place p) { draw_line(at(p.x - 90, p.y + 200), at(p.x + 250, p.y), INK); }},
        {"steep line", [](Place p) { draw_line(at(p.x + 20, p.y - 300), at(p.x - 40, p.y), INK); }},
        {"diagonal",
         [](Place p) { draw_line(at(p.x - 50, p.y - 50), at(p.x + 50, p.y + 50), INK); }},
        {"line from far off", [](Place p) { draw_line(at(-60000, p.y - 30), at(p.x, p.y), INK); }},
        {"small box", [](Place p) { draw_box(at(p.x - 3, p.y - 2), at(p.x + 3, p.y + 2), INK); }},
        {"large box",
         [](Place p) { draw_box(at(p.x + 150, p.y + 90), at(p.x - 150, p.y - 90), INK); }},
        {"circle 0", [](Place p) { draw_circle(at(p.x, p.y), 0, INK); }},
        {"circle 6", [](Place p) { draw_circle(at(p.x, p.y), 6, INK); }},
        {"circle 40", [](Place p) { draw_circle(at(p.x, p.y), 40, INK); }},
        {"circle 63", [](Place p) { draw_circle(at(p.x, p.y), 63, INK); }},
        {"circle 150", [](Place p) { draw_circle(at(p.x, p.y), 150, INK); }},
        {"flat ellipse", [](Place p) { draw_ellipse(at(p.x, p.y), 60, INK, 0.3f); }},
        {"tall ellipse", [](Place p) { draw_ellipse(at(p.x, p.y), 120, INK, 2.5f); }},
        {"arc of the top", [](Place p) { draw_arc(at(p.x, p.y), 20, INK, 0.3f, 2.8f); }},
        {"arc round the right", [](Place p) { draw_arc(at(p.x, p.y), 50, INK, 4.5f, 1.2f); }},
        {"arc of the bottom", [](Place p) { draw_arc(at(p.x, p.y), 63, INK, 3.5f, 5.9f); }},
        {"large arc", [](Place p) { draw_arc(at(p.x, p.y), 200, INK, 1.0f, 4.0f); }},
        {"ellipse arc", [](Place p) { draw_arc(at(p.x, p.y), 90, INK, 5.0f, 2.0f, 0.4f); }},
        {"text", [](Place p) { print_at_place(p, "Qorvu 31"); }},
        {"text to the last column", [](Place p) { print_at_place(p, "Trevlo 3: Vembrolaxis"); }},
    };
    return all;
}

// The screen in the background colour, no row marked.
void fresh_screen() {
    screen().pixels.fill(BACKGROUND);
    take_drawn_rows(screen());
}

RowSet rows_that_differ(const ScreenBuffer& a, const ScreenBuffer& b) {
    RowSet rows;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (a.at(x, y) != b.at(x, y)) {
                rows.words[static_cast<std::size_t>(y / 64)] |= std::uint64_t{1} << (y % 64);
                break;
            }
    return rows;
}

std::string row_list(const RowSet& rows) {
    std::string text;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        if (rows.has(y)) text += std::to_string(y) + " ";
    return text.empty() ? "none" : text;
}

// For each row, the bands from the leftmost changed pixel's to the rightmost's: where a
// shape's marks must lie, at least every band holding a changed pixel.
struct BandsOfChange {
    DrawnParts changed, spanned;
};

BandsOfChange bands_that_differ(const ScreenBuffer& a, const ScreenBuffer& b) {
    BandsOfChange bands;
    int left = SCREEN_WIDTH, right = -1, top = SCREEN_HEIGHT, bottom = -1;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (a.at(x, y) != b.at(x, y)) {
                bands.changed.bands[static_cast<std::size_t>(y)] |=
                    static_cast<std::uint8_t>(1u << (x / DRAWN_BAND_WIDTH));
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    for (int y = top; y <= bottom; ++y)
        for (int band = left / DRAWN_BAND_WIDTH; band <= right / DRAWN_BAND_WIDTH; ++band)
            bands.spanned.bands[static_cast<std::size_t>(y)] |=
                static_cast<std::uint8_t>(1u << band);
    return bands;
}

// The rows where `inner` has a band `outer` lacks, as "row:bands" in hexadecimal.
std::string bands_beyond(const DrawnParts& inner, const DrawnParts& outer) {
    std::string text;
    for (std::size_t y = 0; y < SCREEN_HEIGHT; ++y)
        if ((inner.bands[y] & ~outer.bands[y]) != 0)
            text += std::to_string(y) + ":" + std::to_string(inner.bands[y]) + " ";
    return text.empty() ? "none" : text;
}

class DrawnRowsTest : public ::testing::Test {
  protected:
    void SetUp() override { open_screen(); }
    void TearDown() override { open_screen(); }
};

// Each shape at each place, drawn on a fresh screen; check gets the screen as it was
// before and where the shape was drawn. The second drawing takes the paths of a shape
// remembered the first time.
void draw_each_shape_everywhere(
    const std::function<void(const ScreenBuffer& before, const std::string& where)>& check) {
    auto before = std::make_unique<ScreenBuffer>();
    for (const Shape& shape : shapes())
        for (const Place& place : PLACES)
            for (int time = 1; time <= 2; ++time) {
                fresh_screen();
                *before = screen();
                shape.draw(place);
                check(*before, std::string(shape.name) + " at " + std::to_string(place.x) + "," +
                                   std::to_string(place.y) + ", drawing " + std::to_string(time));
            }
}

TEST_F(DrawnRowsTest, EachShapeMarksExactlyTheRowsItsPixelsLieIn) {
    draw_each_shape_everywhere([](const ScreenBuffer& before, const std::string& where) {
        const RowSet marked = take_drawn_rows(screen());
        EXPECT_EQ(row_list(marked), row_list(rows_that_differ(before, screen()))) << where;
    });
}

// Marks of more bands than a shape spans would only cost comparing; fewer would lose
// pixels. Text marks the cells it changed, a row of bands from its first to its last.
TEST_F(DrawnRowsTest, EachShapeMarksTheBandsOfItsPixelsAndNoneBeyondItsSpan) {
    draw_each_shape_everywhere([](const ScreenBuffer& before, const std::string& where) {
        const DrawnParts marked = take_drawn_parts(screen());
        const BandsOfChange drawn = bands_that_differ(before, screen());
        EXPECT_EQ(bands_beyond(drawn.changed, marked), "none") << "unmarked: " << where;
        EXPECT_EQ(bands_beyond(marked, drawn.spanned), "none") << "beyond: " << where;
    });
}

TEST_F(DrawnRowsTest, MarkingABlockMarksItsBandsClippedToTheScreen) {
    struct Block {
        int left, top, right, bottom;
        std::uint8_t bands; // in each of its rows on the screen
        int first_row, last_row;
    };
    const Block blocks[] = {
        {0, 0, 0, 0, 0b00001, 0, 0},
        {127, 5, 128, 9, 0b00011, 5, 9},
        {130, 200, 250, 200, 0b00010, 200, 200},
        {-40, -3, 3, 2, 0b00001, 0, 2},
        {600, 470, 900, 700, 0b10000, 470, 479},
        {-5, 100, 700, 101, 0b11111, 100, 101},
        {300, -9, 400, -1, 0, 0, -1},
        {650, 10, 700, 20, 0, 0, -1},
    };
    for (const Block& b : blocks) {
        take_drawn_parts(screen());
        mark_drawn_block(b.left, b.top, b.right, b.bottom);
        DrawnParts expected;
        for (int y = b.first_row; y <= b.last_row; ++y)
            expected.bands[static_cast<std::size_t>(y)] = b.bands;
        EXPECT_EQ(take_drawn_parts(screen()), expected)
            << b.left << "," << b.top << " to " << b.right << "," << b.bottom;
    }
}

TEST_F(DrawnRowsTest, TakingTheRowsForgetsThem) {
    draw_line(at(10, 100), at(20, 104), INK);
    EXPECT_FALSE(take_drawn_rows(screen()).empty());
    EXPECT_TRUE(take_drawn_rows(screen()).empty());
}

TEST_F(DrawnRowsTest, ClearingTheScreenMarksEveryRow) {
    take_drawn_rows(screen());
    clear_screen();
    EXPECT_EQ(take_drawn_rows(screen()), RowSet::every_row());
    clear_screen();
    EXPECT_EQ(take_drawn_parts(screen()), DrawnParts::everything());
}

TEST_F(DrawnRowsTest, AnyOtherBufferHasEveryRowToLookAt) {
    const auto other = std::make_unique<ScreenBuffer>();
    take_drawn_rows(screen());
    EXPECT_EQ(take_drawn_rows(*other), RowSet::every_row());
    EXPECT_EQ(take_drawn_parts(*other), DrawnParts::everything());
    EXPECT_TRUE(take_drawn_rows(screen()).empty()) << "the screen's rows are not taken";
}

// Windows brought up to date from the marked rows, from the marked bands, and by
// comparing every row.
struct TwoWindows {
    int scale;
    std::ptrdiff_t pitch = SCREEN_WIDTH * scale + 5;
    std::unique_ptr<ScreenBuffer> marked_shown = std::make_unique<ScreenBuffer>(screen());
    std::unique_ptr<ScreenBuffer> banded_shown = std::make_unique<ScreenBuffer>(screen());
    std::unique_ptr<ScreenBuffer> full_shown = std::make_unique<ScreenBuffer>(screen());
    std::vector<std::uint32_t> marked = drawn(), banded = drawn(), full = drawn();

    explicit TwoWindows(int s) : scale(s) {}
    std::vector<std::uint32_t> drawn() const {
        std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * SCREEN_HEIGHT * scale);
        draw_picture(screen(), out.data(), scale, pitch);
        return out;
    }
    // All updated; whether they agree, in the pixels and in the part they call changed.
    bool present() {
        const DrawnParts parts = take_drawn_parts(screen());
        const PictureRect a =
            update_picture(screen(), parts.rows(), *marked_shown, marked.data(), scale, pitch);
        const PictureRect b =
            update_picture(screen(), parts, *banded_shown, banded.data(), scale, pitch);
        const PictureRect f = update_picture(screen(), *full_shown, full.data(), scale, pitch);
        return same(a, f) && same(b, f) && marked == full && banded == full;
    }
    static bool same(const PictureRect& a, const PictureRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

class PresentDrawnRowsTest : public DrawnRowsTest, public ::testing::WithParamInterface<int> {};

TEST_P(PresentDrawnRowsTest, EachShapePresentedFromItsRowsShowsWhatAFullCompareShows) {
    fresh_screen();
    TwoWindows windows(GetParam());
    for (const Shape& shape : shapes())
        for (const Place& place : PLACES) {
            shape.draw(place);
            ASSERT_TRUE(windows.present()) << shape.name << " at " << place.x << "," << place.y;
            ASSERT_EQ(windows.marked, windows.drawn()) << shape.name;
            ASSERT_EQ(windows.banded, windows.drawn()) << shape.name;
        }
}

TEST_P(PresentDrawnRowsTest, PassesOfManyShapesDrawnAndErasedShowTheSame) {
    fresh_screen();
    TwoWindows windows(GetParam());
    Pcg32 random(18);
    auto anywhere = [&random] {
        return Place{static_cast<float>(random.next_u32() % 800) - 80,
                     static_cast<float>(random.next_u32() % 640) - 80};
    };
    for (int pass = 0; pass < 40; ++pass) {
        const std::size_t count = random.next_u32() % 12; // some passes draw nothing
        for (std::size_t n = 0; n < count; ++n) {
            const Shape& shape = shapes()[random.next_u32() % shapes().size()];
            shape.draw(anywhere());
        }
        ASSERT_TRUE(windows.present()) << "pass " << pass;
    }
    EXPECT_EQ(windows.marked, windows.drawn());
    EXPECT_EQ(windows.banded, windows.drawn());
}

INSTANTIATE_TEST_SUITE_P(Scales, PresentDrawnRowsTest, ::testing::Values(1, 2, 3));

} // namespace
} // namespace trevlo
