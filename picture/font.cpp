// Our own 8x16 font: the glyph sheets of font_glyphs.inc, read once into a table of 256 glyphs.
#include "picture/font.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <tuple>

namespace trevlo {
namespace {

constexpr std::string_view GLYPH_ART =
#include "picture/font_glyphs.inc"
    ;

// A sheet of the art starts with header lines "== 0xNN name | 0xNN name | ..."; the byte
// values they name, in order, are drawn side by side in the 16 lines after them, each glyph
// 8 pixels wide and one blank from the next. NN is the byte value in hex.
constexpr std::string_view HEADER_MARK = "== ";
constexpr std::string_view NAME_SEPARATOR = " | ";
constexpr std::size_t GLYPH_COLUMNS = 8;
constexpr std::size_t GLYPH_STRIDE = GLYPH_COLUMNS + 1;
constexpr std::size_t SHEET_GLYPHS = 8;

using GlyphTable = std::array<Glyph, 256>;

struct Sheet {
    std::array<int, SHEET_GLYPHS> codes{};
    std::size_t count = 0;
};

// Cuts the next line off the front of text.
std::string_view take_line(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The byte value of one "0xNN name" of a header, or -1.
int named_code(std::string_view piece) {
    if (!piece.starts_with("0x") || piece.size() < 4) return -1;
    const int high = hex_digit(piece[2]);
    const int low = hex_digit(piece[3]);
    if (high < 0 || low < 0) return -1;
    return high * 16 + low;
}

// The byte values a header line names go to the sheet, in order.
void add_header_codes(std::string_view line, Sheet& sheet) {
    line.remove_prefix(HEADER_MARK.size());
    while (!line.empty()) {
        const std::size_t separator = line.find(NAME_SEPARATOR);
        const int code = named_code(line.substr(0, separator));
        if (code >= 0 && sheet.count < SHEET_GLYPHS) sheet.codes[sheet.count++] = code;
        line.remove_prefix(separator == std::string_view::npos ? line.size()
                                                               : separator + NAME_SEPARATOR.size());
    }
}

// One row of art as bits, the leftmost pixel in bit 7.
std::uint8_t row_bits(std::string_view line) {
    std::uint8_t bits = 0;
    for (std::size_t x = 0; x < line.size() && x < GLYPH_COLUMNS; ++x) {
        if (line[x] == '#') bits |= static_cast<std::uint8_t>(0x80u >> x);
    }
    return bits;
}

// The font test holds the art to its exact layout, so this reader only has to stay within
// the text whatever it holds.
GlyphTable parse_glyph_art(std::string_view art) {
    GlyphTable table{};
    while (!art.empty()) {
        Sheet sheet;
        while (art.starts_with(HEADER_MARK)) add_header_codes(take_line(art), sheet);
        if (sheet.count == 0) {
            take_line(art);
            continue;
        }
        for (std::size_t row = 0; row < std::tuple_size_v<Glyph>; ++row) {
            const std::string_view line = take_line(art);
            for (std::size_t k = 0; k < sheet.count; ++k) {
                const std::size_t from = std::min(line.size(), k * GLYPH_STRIDE);
                table[static_cast<std::size_t>(sheet.codes[k])][row] = row_bits(line.substr(from));
            }
        }
    }
    return table;
}

const GlyphTable& glyph_table() {
    static const GlyphTable table = parse_glyph_art(GLYPH_ART);
    return table;
}

} // namespace

const Glyph& glyph(std::uint8_t c) {
    return glyph_table()[c];
}

} // namespace trevlo
