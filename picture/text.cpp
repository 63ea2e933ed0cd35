// Printing on the 80x30 text grid: whole-cell glyphs and the game's number formats.
#include "picture/text.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "picture/font.h"
#include "picture/screen.h"
#include "picture/text_cursor.h"

namespace trevlo {

namespace {
// The eight pixels of a glyph row: each bit of the row, from the top one, as a byte of
// 0xFF or 0, in the order of the pixels in memory.
constexpr std::array<std::uint64_t, 256> PIXEL_MASKS = [] {
    std::array<std::uint64_t, 256> masks{};
    for (unsigned bits = 0; bits < 256; ++bits)
        for (int x = 0; x < CELL_WIDTH; ++x) {
            if ((bits & (0x80u >> x)) == 0) continue;
            const int byte = std::endian::native == std::endian::little ? x : CELL_WIDTH - 1 - x;
            masks[bits] |= std::uint64_t{0xFF} << (8 * byte);
        }
    return masks;
}();

// Fill the cell at (r, c) with the glyph of byte b: ink in the text colour, the
// rest of the cell in colour 0, so printing a blank erases what was there. The screens
// print the same text pass after pass: only a row of the cell that comes out different
// is written, and so marked for presenting.
void draw_cell(int r, int c, std::uint8_t b, int colour) {
    if (r < 1 || r > TEXT_ROWS || c < 1 || c > TEXT_COLUMNS) return;
    static_assert(CELL_WIDTH == sizeof(std::uint64_t));
    const Glyph& g = glyph(b);
    auto& px = screen().pixels;
    const int x0 = (c - 1) * CELL_WIDTH;
    const int y0 = (r - 1) * CELL_HEIGHT;
    const std::uint64_t ink = 0x0101010101010101ull * static_cast<std::uint8_t>(colour & 15);
    for (int y = 0; y < CELL_HEIGHT; ++y) {
        const std::uint64_t row = ink & PIXEL_MASKS[g[static_cast<std::size_t>(y)]];
        std::uint8_t* line = &px[static_cast<std::size_t>((y0 + y) * SCREEN_WIDTH + x0)];
        std::uint64_t was;
        std::memcpy(&was, line, sizeof was);
        if (was == row) continue;
        std::memcpy(line, &row, sizeof row);
        mark_drawn_block(x0, y0 + y, x0 + CELL_WIDTH - 1, y0 + y);
    }
}

void new_line(TextCursor& cursor) {
    cursor.column = 1;
    ++cursor.row;
}

PrintedNumber from_chars(const char* s) {
    PrintedNumber t;
    auto n = std::strlen(s); // never more than a sign and 7 digits with an exponent
    if (n > sizeof t.chars) n = sizeof t.chars;
    std::memcpy(t.chars, s, n);
    t.length = static_cast<std::uint8_t>(n);
    return t;
}
} // namespace

void set_text_colour(int c) {
    text_cursor().colour = c & 15;
}
int text_colour() {
    return text_cursor().colour;
}

void locate(int r, int c) {
    TextCursor& cursor = text_cursor();
    cursor.row = r;
    cursor.column = c;
}
int cursor_row() {
    return text_cursor().row;
}
int cursor_column() {
    return text_cursor().column;
}

void print_text(std::string_view text, LineEnd end) {
    TextCursor& cursor = text_cursor();
    for (char ch : text) {
        if (cursor.column > TEXT_COLUMNS) new_line(cursor); // a full row goes on at the next one
        draw_cell(cursor.row, cursor.column, static_cast<std::uint8_t>(ch), cursor.colour);
        ++cursor.column;
    }
    if (end == LineEnd::newline) new_line(cursor);
}

PrintedNumber number_text(std::int32_t n) {
    char buf[24];
    if (n < 0)
        std::snprintf(buf, sizeof buf, "-%lld", -static_cast<long long>(n));
    else
        std::snprintf(buf, sizeof buf, " %d", n);
    return from_chars(buf);
}

PrintedNumber number_text(float v) {
    if (std::isnan(v)) return from_chars(" NaN");
    bool negative = std::signbit(v) && v != 0.0f;
    float a = std::fabs(v);
    char digits[24];
    if (a == std::floor(a) && a < 1e7f) {
        std::snprintf(digits, sizeof digits, "%.0f", static_cast<double>(a));
    } else {
        // Seven significant digits, trailing zeros dropped by %G itself.
        std::snprintf(digits, sizeof digits, "%.7G", static_cast<double>(a));
    }
    const char* body = digits;
    if (body[0] == '0' && body[1] == '.') ++body; // .5, not 0.5
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%s", negative ? '-' : ' ', body);
    return from_chars(buf);
}

void print_number(std::int32_t n, LineEnd end) {
    print_text(number_text(n).view(), LineEnd::stay);
    print_text(" ", end);
}

void print_number(float v, LineEnd end) {
    print_text(number_text(v).view(), LineEnd::stay);
    print_text(" ", end);
}

void reset_text() {
    text_cursor() = TextCursor{};
}

void clear_screen() {
    screen().pixels.fill(0);
    mark_drawn_rows(0, SCREEN_HEIGHT - 1);
    locate(1, 1);
}

void open_screen() {
    clear_screen();
    reset_text();
    centre_graphics_cursor();
}

} // namespace trevlo
