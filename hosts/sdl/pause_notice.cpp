// The pause's notice, printed with the game's own 8x16 font.
#include "hosts/sdl/pause_notice.h"

#include <algorithm>
#include <cstdint>

#include "picture/font.h"

namespace trevlo {

namespace {
constexpr std::uint8_t BAND_COLOUR = 0;
constexpr std::uint8_t TEXT_COLOUR = 15;
constexpr int GLYPH_WIDTH = 8, GLYPH_HEIGHT = 16;

// Both `top` and `bottom` are filled, hence the + 1. Nothing is clipped: the rows must lie within
// the picture.
void fill_rows(ScreenBuffer& picture, int top, int bottom) {
    auto first = picture.pixels.begin() + top * SCREEN_WIDTH;
    std::fill(first, first + (bottom - top + 1) * SCREEN_WIDTH, BAND_COLOUR);
}

// Sets only the glyph's lit pixels, bit 7 of a row being the leftmost, so the band must be filled
// first.
void print_glyph(ScreenBuffer& picture, std::uint8_t c, int left, int top) {
    const Glyph& rows = glyph(c);
    for (int y = 0; y < GLYPH_HEIGHT; ++y)
        for (int x = 0; x < GLYPH_WIDTH; ++x)
            if ((rows[static_cast<std::size_t>(y)] >> (7 - x)) & 1u)
                picture.pixels[static_cast<std::size_t>((top + y) * SCREEN_WIDTH + left + x)] =
                    TEXT_COLOUR;
}
} // namespace

void draw_pause_notice(ScreenBuffer& picture) {
    const int top = (PAUSE_NOTICE_ROW - 1) * GLYPH_HEIGHT;
    // Row 15 starts at pixel row 14 * 16 = 224, so the band covers rows 220 to 243.
    fill_rows(picture, top - PAUSE_NOTICE_MARGIN, top + GLYPH_HEIGHT - 1 + PAUSE_NOTICE_MARGIN);
    const int columns = SCREEN_WIDTH / GLYPH_WIDTH;
    // An odd column left over falls on the right. A notice wider than `columns` would start
    // negative and spill into neighbouring pixel rows.
    const int first_column = (columns - static_cast<int>(PAUSE_NOTICE.size())) / 2;
    for (std::size_t i = 0; i < PAUSE_NOTICE.size(); ++i)
        print_glyph(picture, static_cast<std::uint8_t>(PAUSE_NOTICE[i]),
                    (first_column + static_cast<int>(i)) * GLYPH_WIDTH, top);
}

} // namespace trevlo
