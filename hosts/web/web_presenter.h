// What presents the picture on the page: the colour indices the page shows and their
// pixels, brought up to date with the screen where it changed, looked for only in the
// parts drawing touched since the last picture. The page puts the part that changed on
// the canvas: the indices into its graphics processor's texture, which scales them, or,
// with no graphics context, the pixels. Plain C++, all here: the native tests take it as
// it is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "picture/present.h"
#include "picture/screen.h"

namespace trevlo {

class WebPresenter {
  public:
    // The canvas starts black.
    WebPresenter() {
        for (std::size_t i = 0; i < PALETTE.size(); ++i)
            palette_[i] = pixel_of_colour(PALETTE[i], PixelFormat::rgba_bytes);
        rgba_.fill(palette_[0]);
    }
    // The canvas's pixels, RGBA bytes, row by row.
    const std::uint32_t* pixels() const { return rgba_.data(); }
    // The 16 colours as RGBA bytes, for the graphics processor's look-up.
    const std::uint32_t* palette() const { return palette_.data(); }
    // The colour indices the canvas shows, a byte a pixel, row by row.
    const std::uint8_t* indices() const { return shown_.pixels.data(); }
    // Converts what changed since the last picture; gives that part (empty: none).
    PictureRect update(const ScreenBuffer& screen) {
        return update_picture(screen, take_drawn_parts(screen), shown_, rgba_.data(), 1,
                              SCREEN_WIDTH, PixelFormat::rgba_bytes);
    }

  private:
    // The colours, the colour indices the canvas shows, and the canvas's pixels.
    std::array<std::uint32_t, 16> palette_{};
    ScreenBuffer shown_{};
    std::array<std::uint32_t, SCREEN_WIDTH * SCREEN_HEIGHT> rgba_{};
};

} // namespace trevlo
