// What presents the picture, on its own on an SDL window of its own: the first picture and a
// new surface are sent whole, then only the rows and bands that changed, nothing for a
// picture without a change, at a whole factor and at the sharp fractional scale. Into the
// window's own pixels, as where there is no graphics card; through SDL's renderer the sharp
// picture is our scaler's, pixel for pixel. Needs an X server (tests/e2e/sdl_host_e2e.sh).
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <vector>

#include "hosts/sdl/sdl_presenter.h"
#include "picture/present.h"
#include "picture/screen.h"
#include "picture/sharp_scale.h"

namespace trevlo {
namespace {

class PresenterTest : public testing::Test {
  protected:
    void SetUp() override {
        if (::access("/dev/dri", F_OK) == 0 || ::access("/dev/nvidia0", F_OK) == 0)
            GTEST_SKIP() << "a graphics card: pictures go through a renderer";
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("presenter test", 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        ASSERT_TRUE(presenter_.open(window_, ScaleRule::sharp)) << SDL_GetError();
        screen().pixels.fill(0);
        mark_drawn_rows(0, SCREEN_HEIGHT - 1);
        first_ = presenter_.show(screen());
    }

    void TearDown() override {
        presenter_.close();
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    void resize(int width, int height) {
        SDL_SetWindowSize(window_, width, height);
        SDL_PumpEvents();
        presenter_.surface_replaced();
    }

    // The window's pixel at (x, y), as 0x00RRGGBB.
    std::uint32_t window_pixel(int x, int y) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        return static_cast<const std::uint32_t*>(surface->pixels)[y * (surface->pitch / 4) + x] &
               0x00FFFFFFu;
    }

    static void expect_contains(const PictureRect& sent, int x, int y) {
        EXPECT_TRUE(sent.left <= x && x <= sent.right && sent.top <= y && y <= sent.bottom)
            << "(" << x << ", " << y << ") not in " << sent.left << ".." << sent.right << " x "
            << sent.top << ".." << sent.bottom;
    }

    SDL_Window* window_ = nullptr;
    SdlPresenter presenter_;
    PictureRect first_;
};

const int WHITE = 15;

std::uint32_t rgb_of(int colour) {
    return argb_of(PALETTE[colour]) & 0x00FFFFFFu;
}

TEST_F(PresenterTest, TheFirstPictureIsSentWhole) {
    EXPECT_EQ(first_.left, 0);
    EXPECT_EQ(first_.top, 0);
    EXPECT_EQ(first_.width(), SCREEN_WIDTH);
    EXPECT_EQ(first_.height(), SCREEN_HEIGHT);
}

TEST_F(PresenterTest, OnlyTheRowsThatChangedAreSent) {
    draw_pixel(at(100, 200), WHITE);
    const PictureRect sent = presenter_.show(screen());
    EXPECT_EQ(sent.top, 200);
    EXPECT_EQ(sent.height(), 1);
    expect_contains(sent, 100, 200);
    EXPECT_LE(sent.width(), 16) << "more than the runs of pixels around the change";
    EXPECT_EQ(window_pixel(100, 200), rgb_of(WHITE));
    EXPECT_EQ(presenter_.shown().at(100, 200), WHITE);
}

TEST_F(PresenterTest, APictureWithoutAChangeSendsNothing) {
    EXPECT_TRUE(presenter_.show(screen()).empty());
    // A band drawn over with what it showed already differs in nothing.
    draw_pixel(at(30, 40), 0);
    EXPECT_TRUE(presenter_.show(screen()).empty());
}

TEST_F(PresenterTest, ANewSurfaceIsSentWholeThenOnlyChangesAtItsFactor) {
    resize(2 * SCREEN_WIDTH, 2 * SCREEN_HEIGHT);
    const PictureRect redrawn = presenter_.show(screen());
    EXPECT_EQ(redrawn.width(), 2 * SCREEN_WIDTH);
    EXPECT_EQ(redrawn.height(), 2 * SCREEN_HEIGHT);
    draw_pixel(at(100, 200), WHITE);
    const PictureRect sent = presenter_.show(screen());
    EXPECT_EQ(sent.top, 400);
    EXPECT_EQ(sent.height(), 2);
    expect_contains(sent, 201, 401);
    EXPECT_EQ(window_pixel(201, 401), rgb_of(WHITE));
}

TEST_F(PresenterTest, AtTheSharpScaleOnlyTheChangedPartOfTheFitIsSent) {
    resize(1000, 750); // 1x would fill 41 % of it: the sharp scale, 1000x750
    const PictureRect redrawn = presenter_.show(screen());
    EXPECT_EQ(redrawn.width(), 1000);
    EXPECT_EQ(redrawn.height(), 750);
    draw_pixel(at(320, 240), WHITE);
    const PictureRect sent = presenter_.show(screen());
    ASSERT_FALSE(sent.empty());
    expect_contains(sent, 500, 375);
    EXPECT_LE(sent.width(), 20);
    EXPECT_LE(sent.height(), 6);
    EXPECT_EQ(window_pixel(500, 375), rgb_of(WHITE)) << "the pixel's centre is its pure colour";
}

// Through a renderer (SDL's software one asked for by name, as a graphics card's would be
// chosen): the picture at the sharp scale is the scaler's, drawn whole and after a change,
// on black bars; the renderer's own filtering would mix across a whole enlarged pixel.
TEST(RendererPresenterTest, TheSharpPictureIsTheScalersPixelForPixel) {
    const int width = 1366, height = 768;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("presenter test", 0, 0, width, height, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SdlPresenter presenter;
    ASSERT_TRUE(presenter.open(window, ScaleRule::sharp)) << SDL_GetError();
    ScreenBuffer& picture = screen();
    // One-pixel strokes both ways and blocks, as the status line's letters have them.
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            picture.pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH + x] =
                static_cast<std::uint8_t>(x % 3 == 1 || y % 5 == 2 ? WHITE : (x / 7 + y / 9) % 4);
    mark_drawn_rows(0, SCREEN_HEIGHT - 1);
    presenter.show(picture);
    draw_pixel(at(320, 240), 12);
    draw_pixel(at(0, 0), 12);
    presenter.show(picture);

    const PictureFit fit = fit_picture(width, height, ScaleRule::sharp);
    ASSERT_FALSE(fit.whole);
    SharpScaler scaler;
    scaler.fit(fit);
    std::vector<std::uint32_t> want(static_cast<std::size_t>(fit.width) * fit.height);
    scaler.draw(picture, want.data(), fit.width);
    std::vector<std::uint32_t> seen(static_cast<std::size_t>(width) * height);
    ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(window), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                   seen.data(), width * 4),
              0)
        << SDL_GetError();
    int off = 0, lit_bars = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t got = seen[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu;
            const bool inside =
                x >= fit.x && x < fit.x + fit.width && y >= fit.y && y < fit.y + fit.height;
            if (!inside) {
                lit_bars += got != 0;
                continue;
            }
            const std::uint32_t expected =
                want[static_cast<std::size_t>(y - fit.y) * fit.width + (x - fit.x)] & 0xFFFFFFu;
            off += got != expected;
        }
    }
    EXPECT_EQ(off, 0) << "window pixels unlike the scaler's";
    EXPECT_EQ(lit_bars, 0);
    presenter.close();
    SDL_DestroyWindow(window);
    SDL_Quit();
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
}

} // namespace
} // namespace trevlo
