// The picture for a window: colour indices to 32-bit pixels at a whole-factor
// scale, in full or only where the screen changed, and the picture's place in a
// window of any size. No SDL: hosts and benchmarks share it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/screen.h"

namespace trevlo {

// A palette colour as a 32-bit pixel 0xAARRGGBB, fully opaque; the same word is
// right for windows whose pixels are 0x00RRGGBB, whose top byte is unused.
std::uint32_t argb_of(Rgb colour);

// How a host's pixels hold a colour: the word of argb_of (SDL windows), or the four
// bytes red, green, blue, alpha in that order in memory (a web page's canvas).
enum class PixelFormat { argb, rgba_bytes };

// A palette colour as one 32-bit pixel of that format, fully opaque.
std::uint32_t pixel_of_colour(Rgb colour, PixelFormat format);

// Every pixel of the screen through the palette: out holds SCREEN_WIDTH *
// SCREEN_HEIGHT pixels, row by row.
void indices_to_argb(const ScreenBuffer& screen, std::uint32_t* out);

// The same, each pixel a square block of scale x scale: out points at the top-left
// pixel of the picture and the rows of the target are pitch pixels apart.
void draw_picture(const ScreenBuffer& screen, std::uint32_t* out, int scale, std::ptrdiff_t pitch);

// Screen pixels from (left, top) to (right, bottom), both included.
struct PictureRect {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return right < left || bottom < top; }
    int width() const { return empty() ? 0 : right - left + 1; }
    int height() const { return empty() ? 0 : bottom - top + 1; }
};

// Brings a picture drawn as draw_picture draws it up to date with the screen:
// `shown` holds the indices it shows, and only runs of 8 pixels that differ from
// them are written again; `shown` then equals the screen. Behind a menu only the
// rain changes and this costs a small part of a full conversion; in the busiest
// game frame, about as much as one. Gives the changed part, empty when nothing
// changed, so a window sends only that part or nothing at all.
PictureRect update_picture(const ScreenBuffer& screen, ScreenBuffer& shown, std::uint32_t* out,
                           int scale, std::ptrdiff_t pitch, PixelFormat format = PixelFormat::argb);
// The same, looking only at these rows: every other row must equal `shown` already.
PictureRect update_picture(const ScreenBuffer& screen, const RowSet& rows, ScreenBuffer& shown,
                           std::uint32_t* out, int scale, std::ptrdiff_t pitch,
                           PixelFormat format = PixelFormat::argb);
// The same, looking only at the bands of rows drawing touched: a host passes
// take_drawn_parts(screen), what was drawn since its last present. A drop of rain
// makes a fifth of its rows to compare, not all of each.
PictureRect update_picture(const ScreenBuffer& screen, const DrawnParts& parts, ScreenBuffer& shown,
                           std::uint32_t* out, int scale, std::ptrdiff_t pitch,
                           PixelFormat format = PixelFormat::argb);

// Where the picture goes in a window: the largest whole factor that fits (at
// least 1), centred, the rest of the window black bars. A window smaller than
// the picture gives negative offsets.
struct PicturePlace {
    int x = 0, y = 0, scale = 1;
    int width() const { return SCREEN_WIDTH * scale; }
    int height() const { return SCREEN_HEIGHT * scale; }
};
PicturePlace place_picture(int window_width, int window_height);

} // namespace trevlo
