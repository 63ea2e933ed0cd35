// The page's presenter: the canvas's pixels and indices follow the screen, and only the
// rows that changed are handed to the page; a picture without a change hands nothing.
#include <gtest/gtest.h>

#include <utility>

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

// The graphics processor's texture takes the indices of the changed part and looks them
// up in the palette the presenter gives: both must hold what the pixels show.
TEST_F(WebPresenterTest, TheIndicesAndThePaletteGiveThePixelsShown) {
    draw_pixel(at(7, 9), WHITE);
    draw_pixel(at(639, 479), RED);
    canvas_.update(screen());
    for (const auto& [x, y] : {std::pair{7, 9}, std::pair{639, 479}, std::pair{0, 0}}) {
        const std::uint8_t index = canvas_.indices()[y * SCREEN_WIDTH + x];
        EXPECT_EQ(index, screen().at(x, y));
        EXPECT_EQ(canvas_.palette()[index], canvas_at(x, y));
    }
    for (int colour = 0; colour < 16; ++colour) EXPECT_EQ(canvas_.palette()[colour], rgba(colour));
}

} // namespace
} // namespace trevlo
