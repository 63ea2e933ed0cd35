// What presents the picture on the page: the canvas's pixels, brought up to date with the
// screen where it changed, looked for only in the parts drawing touched since the last
// picture. The page puts the part that changed on the canvas.
#pragma once

#include <array>
#include <cstdint>

#include "picture/present.h"
#include "picture/screen.h"

namespace trevlo {

class WebPresenter {
  public:
    // The canvas starts black.
    WebPresenter();
    // The canvas's pixels, RGBA bytes, row by row.
    const std::uint32_t* pixels() const { return rgba_.data(); }
    // Converts what changed since the last picture; gives that part (empty: none).
    PictureRect update(const ScreenBuffer& screen);

  private:
    // The colour indices the canvas shows, and the canvas's pixels.
    ScreenBuffer shown_{};
    std::array<std::uint32_t, SCREEN_WIDTH * SCREEN_HEIGHT> rgba_{};
};

} // namespace trevlo
