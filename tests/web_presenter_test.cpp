// The page's presenter: the canvas's pixels follow the screen, and only the rows that
// changed are handed to the page; a picture without a change hands nothing.
#include <gtest/gtest.h>

#include "hosts/web/web_presenter.h"
#include "picture/present.h"
#include "picture/screen.h"

namespace trevlo {
namespace {

constexpr int WHITE = 15, RED = 4;

class WebPresenterTest : public testing::Test {
  protected:
    void SetUp() override {
        screen().pixels.fill(0);
        mark_drawn_rows(0, SCREEN_HEIGHT - 1);
    }
    std::uint32_t canvas_at(int x, int y) const { return canvas_.pixels()[y * SCREEN_WIDTH + x]; }
    static std::uint32_t rgba(int colour) {
        return pixel_of_colour(PALETTE[colour], PixelFormat::rgba_bytes);
    }
    WebPresenter canvas_;
};

TEST_F(WebPresenterTest, TheCanvasStartsBlackAndABlackPictureChangesNothing) {
    EXPECT_EQ(canvas_at(0, 0), rgba(0));
    EXPECT_EQ(canvas_at(SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1), rgba(0));
    EXPECT_TRUE(canvas_.update(screen()).empty());
}

TEST_F(WebPresenterTest, OnlyTheRowsThatChangedAreHandedOn) {
    canvas_.update(screen());
    draw_pixel(at(100, 200), WHITE);
    draw_pixel(at(300, 203), RED);
    const PictureRect changed = canvas_.update(screen());
    EXPECT_EQ(changed.top, 200);
    EXPECT_EQ(changed.bottom, 203);
    EXPECT_LE(changed.left, 100);
    EXPECT_GE(changed.right, 300);
    EXPECT_EQ(canvas_at(100, 200), rgba(WHITE));
    EXPECT_EQ(canvas_at(300, 203), rgba(RED));
    EXPECT_TRUE(canvas_.update(screen()).empty()) << "nothing drawn since";
    draw_pixel(at(100, 200), WHITE); // drawn over with what it shows
    EXPECT_TRUE(canvas_.update(screen()).empty());
}

} // namespace
} // namespace trevlo
