// The 80x30 text grid over the screen: cursor, colour, printing text and numbers
// into whole 8x16 cells with our own font.
#pragma once

#include <cstdint>
#include <string_view>

namespace trevlo {

constexpr int TEXT_ROWS = 30;
constexpr int TEXT_COLUMNS = 80;
constexpr int CELL_WIDTH = 8;
constexpr int CELL_HEIGHT = 16;

enum class LineEnd { stay, newline };

void set_text_colour(int colour);
int text_colour();

// Move the text cursor to (row, column), both counted from 1.
void locate(int row, int column);
int cursor_row();
int cursor_column();

// Print bytes at the text cursor. Each character fills its whole cell: glyph
// pixels in the text colour, the rest of the cell in colour 0, so printing
// blanks erases. A new line moves to column 1 of the next row.
void print_text(std::string_view text, LineEnd end = LineEnd::newline);

// A number as text: a minus sign or a blank, then the digits (no trailing blank).
// Floats keep at most 7 significant digits, drop trailing zeros and the zero
// before the point: 13.5 -> " 13.5", 0.5 -> " .5".
struct PrintedNumber {
    char chars[24]{};
    std::uint8_t length = 0;
    std::string_view view() const { return {chars, length}; }
};
PrintedNumber number_text(std::int32_t n);
PrintedNumber number_text(float v);

// Print a number as above followed by one blank.
void print_number(std::int32_t n, LineEnd end = LineEnd::newline);
void print_number(float v, LineEnd end = LineEnd::newline);

// Reset the grid state (cursor home, colour 15); used when the screen opens.
void reset_text();

// Every pixel to colour 0; the text cursor goes home (row 1, column 1).
void clear_screen();

// Open the screen: cleared, text colour 15, graphics cursor at the centre.
void open_screen();

} // namespace trevlo
