// What presents the picture on the page: the canvas's pixels, brought up to date with the
// screen where it changed, looked for only in the parts drawing touched since the last
// picture. The page puts the part that changed on the canvas. Plain C++, all here: the
// native tests take it as it is.
#pragma once

#include <array>
#include <cstdint>

#include "picture/present.h"
#include "picture/screen.h"

namespace trevlo {

class WebPresenter {
  public:
    // The canvas starts black.
    WebPresenter() { rgba_.fill(pixel_of_colour(PALETTE[0], PixelFormat::rgba_bytes)); }
    // The canvas's pixels, RGBA bytes, row by row.
    const std::uint32_t* pixels() const { return rgba_.data(); }
    // Converts what changed since the last picture; gives that part (empty: none).
    PictureRect update(const ScreenBuffer& screen) {
        return update_picture(screen, take_drawn_parts(screen), shown_, rgba_.data(), 1,
                              SCREEN_WIDTH, PixelFormat::rgba_bytes);
    }

  private:
    // The colour indices the canvas shows, and the canvas's pixels.
    ScreenBuffer shown_{};
    std::array<std::uint32_t, SCREEN_WIDTH * SCREEN_HEIGHT> rgba_{};
};

} // namespace trevlo
