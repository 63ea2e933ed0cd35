// The canvas's pixels, converted only where the picture changed.
#include "hosts/web/web_presenter.h"

namespace trevlo {

WebPresenter::WebPresenter() {
    rgba_.fill(pixel_of_colour(PALETTE[0], PixelFormat::rgba_bytes));
}

PictureRect WebPresenter::update(const ScreenBuffer& screen) {
    return update_picture(screen, take_drawn_parts(screen), shown_, rgba_.data(), 1, SCREEN_WIDTH,
                          PixelFormat::rgba_bytes);
}

} // namespace trevlo
