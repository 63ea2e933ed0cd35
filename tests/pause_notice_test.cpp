// The pause's notice: one line of the game's own font over a band of the picture, the
// rest of the picture untouched, the game's own screen never drawn on.
#include <gtest/gtest.h>

#include <memory>

#include "hosts/sdl/pause_notice.h"
#include "support/headless_fixture.h"

namespace trevlo {
namespace {

constexpr int BAND_TOP = (PAUSE_NOTICE_ROW - 1) * 16 - PAUSE_NOTICE_MARGIN;
constexpr int BAND_BOTTOM = PAUSE_NOTICE_ROW * 16 - 1 + PAUSE_NOTICE_MARGIN;

TEST(PauseNoticeTest, ReadsOnItsRowCentred) {
    auto picture = std::make_unique<ScreenBuffer>();
    picture->pixels.fill(4);
    draw_pause_notice(*picture);
    const int column = (80 - static_cast<int>(PAUSE_NOTICE.size())) / 2 + 1;
    EXPECT_EQ(testing::screen_text(*picture, PAUSE_NOTICE_ROW, column,
                                   static_cast<int>(PAUSE_NOTICE.size())),
              PAUSE_NOTICE);
}

TEST(PauseNoticeTest, CoversOnlyItsBand) {
    auto picture = std::make_unique<ScreenBuffer>();
    picture->pixels.fill(4);
    draw_pause_notice(*picture);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        bool changed = false;
        for (int x = 0; x < SCREEN_WIDTH; ++x) changed = changed || picture->at(x, y) != 4;
        EXPECT_EQ(changed, y >= BAND_TOP && y <= BAND_BOTTOM) << "row " << y;
    }
}

} // namespace
} // namespace trevlo
