// Our own 8x16 font: the glyph art of font_glyphs.inc, read once into a table of 256 glyphs.
#include "platform/font.h"

#include <cstddef>
#include <string_view>

namespace trevlo {
namespace {

constexpr std::string_view GLYPH_ART =
#include "platform/font_glyphs.inc"
    ;

// A block of the art starts with a line "== 0xNN name"; NN is the byte value in hex.
constexpr std::string_view HEADER_MARK = "== 0x";
constexpr std::size_t GLYPH_COLUMNS = 8;

using GlyphTable = std::array<Glyph, 256>;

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

// The byte value a header line names, or -1 for a line that is no header.
int header_code(std::string_view line) {
    if (!line.starts_with(HEADER_MARK) || line.size() < HEADER_MARK.size() + 2) return -1;
    const int high = hex_digit(line[HEADER_MARK.size()]);
    const int low = hex_digit(line[HEADER_MARK.size() + 1]);
    if (high < 0 || low < 0) return -1;
    return high * 16 + low;
}

// One row of art as bits, the leftmost pixel in bit 7.
std::uint8_t row_bits(std::string_view line) {
    std::uint8_t bits = 0;
    for (std::size_t x = 0; x < line.size() && x < GLYPH_COLUMNS; ++x) {
        if (line[x] == '#') bits |= static_cast<std::uint8_t>(0x80u >> x);
    }
    return bits;
}

// Each header takes the 16 lines after it as its glyph. The font test holds the art to
// its exact layout, so this reader only has to stay within the text whatever it holds.
GlyphTable parse_glyph_art(std::string_view art) {
    GlyphTable table{};
    while (!art.empty()) {
        const int code = header_code(take_line(art));
        if (code < 0) continue;
        for (std::uint8_t& row : table[static_cast<std::size_t>(code)])
            row = row_bits(take_line(art));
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
