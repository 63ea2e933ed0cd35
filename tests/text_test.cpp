// Printing on the text grid: whole-cell fill, cursor moves and number formats.
#include <gtest/gtest.h>

#include <cmath>

#include "picture/screen.h"
#include "picture/text.h"
#include "support/headless_fixture.h"

namespace trevlo {
namespace {

using testing::cell_ink;
using testing::screen_text;

// These tests need no host or folder: they print on the shared screen and read it back. Opening
// the screen before each one keeps them from relying on what the last test left.
class TextTest : public ::testing::Test {
  protected:
    void SetUp() override { open_screen(); }
};

TEST_F(TextTest, PrintedTextReadsBackAtItsCells) {
    locate(9, 29);
    print_text("Trevlo 3: Vembrolaxis");
    EXPECT_EQ(screen_text(9, 29, 21), "Trevlo 3: Vembrolaxis");
    // Without LineEnd::stay, printing ends the line, so the cursor goes to column 1 of the next
    // row.
    EXPECT_EQ(cursor_row(), 10);
    EXPECT_EQ(cursor_column(), 1);
}

TEST_F(TextTest, StayingOnTheLineContinuesAfterTheText) {
    locate(11, 29);
    print_text("-> ", LineEnd::stay);
    // Three characters from column 29 fill 29 to 31, the blank included, so the next text starts
    // at 32.
    EXPECT_EQ(cursor_column(), 32);
    print_text("Quit       ");
    EXPECT_EQ(screen_text(11, 29, 14), "-> Quit       ");
}

TEST_F(TextTest, OffPrintedOverOnLeavesNoTrace) {
    locate(12, 40);
    print_text("On ");
    locate(12, 40);
    print_text("Off");
    EXPECT_EQ(screen_text(12, 40, 3), "Off");
    // The cells hold exactly the glyphs of "Off" and nothing of "On".
    locate(13, 40);
    print_text("Off");
    // Column 40 starts at pixel 39 * 8 = 312, and rows 12 and 13 start at 176 and 192. Comparing
    // the overprinted cells with a clean print one row below catches stray pixels of any colour.
    for (int y = 0; y < CELL_HEIGHT; ++y)
        for (int x = 0; x < 3 * CELL_WIDTH; ++x)
            EXPECT_EQ(screen().at(312 + x, 176 + y), screen().at(312 + x, 192 + y));
}

TEST_F(TextTest, BlanksEraseGraphicsInTheirCells) {
    draw_box(at(0, 0), at(639, 479), 12);
    // The line runs through the middle of the first text row, so blanks that skipped their
    // background would leave it showing.
    draw_line(at(0, 8), at(639, 8), 9);
    locate(1, 1);
    print_text(std::string(10, ' '));
    // Ten blanks cover 80 by 16 pixels. ASSERT stops at the first bad one instead of reporting up
    // to 1280.
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 16; ++y) ASSERT_EQ(screen().at(x, y), 0) << x << "," << y;
    EXPECT_EQ(screen().at(80, 8), 9); // the cell after the blanks keeps its line
}

TEST_F(TextTest, TextColourAppliesToLaterText) {
    set_text_colour(7);
    locate(3, 3);
    print_text("Speed: ");
    set_text_colour(15);
    print_text("x");
    EXPECT_EQ(cell_ink(screen(), 3, 3), 7);
    // The first text ended its line, so "x" lands at row 4, column 1, not after "Speed: ".
    EXPECT_EQ(cell_ink(screen(), 4, 1), 15);
}

// The grid has 80 columns: "a" and "b" take 79 and 80, and "c" wraps to column 1 of row 6.
TEST_F(TextTest, ARowLongerThanTheGridGoesOnAtTheNextRow) {
    locate(5, 79);
    print_text("abc", LineEnd::stay);
    EXPECT_EQ(screen_text(5, 79, 2), "ab");
    EXPECT_EQ(screen_text(6, 1, 1), "c");
}

struct IntCase {
    std::int32_t value;
    const char* text;
};

TEST(PrintedNumber, IntegersHaveASignPlaceAndNoBlankAfter) {
    // The smallest value is written as a subtraction because 2147483648 does not fit in an int.
    const IntCase cases[] = {{0, " 0"},
                             {8, " 8"},
                             {-63, "-63"},
                             {32767, " 32767"},
                             {-32768, "-32768"},
                             {500000, " 500000"},
                             {-500000, "-500000"},
                             {2147483647, " 2147483647"},
                             {-2147483647 - 1, "-2147483648"}};
    for (const auto& c : cases) EXPECT_EQ(number_text(c.value).view(), c.text) << c.value;
}

struct FloatCase {
    float value;
    const char* text;
};

// The cases fix the rules: one third stops at seven digits, the zero before the point is dropped,
// and negative zero prints like zero, without a minus.
TEST(PrintedNumber, FloatsKeepSevenDigitsWithoutTrailingOrLeadingZeros) {
    const FloatCase cases[] = {{14.0f, " 14"},
                               {22.0f, " 22"},
                               {13.5f, " 13.5"},
                               {0.5f, " .5"},
                               {-0.5f, "-.5"},
                               {0.0f, " 0"},
                               {-0.0f, " 0"},
                               {4.712385f, " 4.712385"},
                               {3.14159f, " 3.14159"},
                               {0.1f, " .1"},
                               {1.0f / 3.0f, " .3333333"},
                               {1234567.0f, " 1234567"},
                               {-2.25f, "-2.25"},
                               {100.125f, " 100.125"}};
    for (const auto& c : cases) EXPECT_EQ(number_text(c.value).view(), c.text) << c.value;
}

// number_text gives no blank after the number; print_number adds it.
TEST_F(TextTest, PrintedNumbersEndWithOneBlank) {
    locate(1, 1);
    print_text("Lives:", LineEnd::stay);
    print_number(8);
    // The text takes six cells and " 8 " three more; the tenth was not printed and reads as blank.
    EXPECT_EQ(screen_text(1, 1, 10), "Lives: 8  ");
    EXPECT_EQ(cursor_row(), 2);
    locate(2, 1);
    print_number(13.5f, LineEnd::stay);
    // The cursor proves the closing blank was printed, since an untouched cell would read as a
    // blank too: " 13.5 " is six characters, so column 7 is next.
    EXPECT_EQ(cursor_column(), 7);
    EXPECT_EQ(screen_text(2, 1, 6), " 13.5 ");
}

} // namespace
} // namespace trevlo
