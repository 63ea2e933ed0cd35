// The picture in a window of any size: which windows keep a whole factor, where the
// fractional picture goes, and the sharp scale itself against its definition (the picture
// enlarged by the next whole factor without smoothing, then sampled linearly at each window
// pixel's centre), drawn whole and updated where the picture changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "picture/present.h"
#include "picture/sharp_scale.h"

namespace trevlo {
namespace {

struct Fit {
    int window_width, window_height;
    bool whole;
    int x, y, width, height, enlarge;
};

class FitTest : public testing::TestWithParam<Fit> {};

TEST_P(FitTest, WholeWhereItFillsFourFifthsElseTheLimitingSide) {
    const Fit& want = GetParam();
    const PictureFit fit = fit_picture(want.window_width, want.window_height, ScaleRule::sharp);
    EXPECT_EQ(fit.whole, want.whole);
    EXPECT_EQ(fit.x, want.x);
    EXPECT_EQ(fit.y, want.y);
    EXPECT_EQ(fit.width, want.width);
    EXPECT_EQ(fit.height, want.height);
    EXPECT_EQ(fit.enlarge, want.enlarge);
    // The fractional picture fills the window's limiting side (on the laptops' screens
    // all of the height).
    if (!fit.whole) {
        EXPECT_TRUE(fit.width == want.window_width || fit.height == want.window_height);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FitTest,
    testing::Values(
        Fit{1366, 768, false, 171, 0, 1024, 768, 2}, Fit{1280, 800, false, 107, 0, 1066, 800, 2},
        Fit{1440, 900, false, 120, 0, 1200, 900, 2}, Fit{1536, 864, false, 192, 0, 1152, 864, 2},
        Fit{1600, 900, false, 200, 0, 1200, 900, 2}, Fit{1024, 768, false, 0, 0, 1024, 768, 2},
        Fit{1000, 1000, false, 0, 125, 1000, 750, 2}, Fit{3000, 1400, false, 567, 0, 1866, 1400, 3},
        Fit{3000, 1500, true, 540, 30, 1920, 1440, 3}, Fit{1920, 1080, true, 320, 60, 1280, 960, 2},
        Fit{2560, 1440, true, 320, 0, 1920, 1440, 3}, Fit{1280, 1024, true, 0, 32, 1280, 960, 2},
        Fit{800, 600, true, 80, 60, 640, 480, 1}, Fit{640, 480, true, 0, 0, 640, 480, 1},
        Fit{600, 400, true, -20, -40, 640, 480, 1}));

TEST(FitTest, WholeOnlyKeepsTheWholeFactor) {
    const PictureFit fit = fit_picture(1366, 768, ScaleRule::whole_only);
    EXPECT_TRUE(fit.whole);
    EXPECT_EQ(fit.place.scale, 1);
    EXPECT_EQ(fit.x, 363);
    EXPECT_EQ(fit.y, 144);
}

ScreenBuffer random_picture(unsigned seed) {
    std::mt19937 random(seed);
    ScreenBuffer s;
    // Blocks of a few pixels, as the game draws, with single pixels among them.
    for (std::size_t i = 0; i < s.pixels.size(); ++i)
        s.pixels[i] = static_cast<std::uint8_t>(
            random() % 29 == 0 ? random() % 16
                               : (i % SCREEN_WIDTH / 5 + i / SCREEN_WIDTH / 4) % 16);
    return s;
}

// The definition, worked out on its own in floating point: enlarge without smoothing,
// then sample linearly at the window pixel's centre.
double channel_by_definition(const ScreenBuffer& s, const PictureFit& fit, int wx, int wy,
                             int shift) {
    auto tap = [](int d, int target, int source, int enlarge, int& below, int& above) {
        const double at = std::max(0.0, (d + 0.5) * source * enlarge / target - 0.5);
        below = std::min(static_cast<int>(at), source * enlarge - 1);
        above = std::min(below + 1, source * enlarge - 1);
        return at - below;
    };
    int x0, x1, y0, y1;
    const double fx = tap(wx, fit.width, SCREEN_WIDTH, fit.enlarge, x0, x1);
    const double fy = tap(wy, fit.height, SCREEN_HEIGHT, fit.enlarge, y0, y1);
    auto value = [&](int ex, int ey) {
        return static_cast<double>(
            (argb_of(PALETTE[s.at(ex / fit.enlarge, ey / fit.enlarge)]) >> shift) & 0xFF);
    };
    return (1 - fy) * ((1 - fx) * value(x0, y0) + fx * value(x1, y0)) +
           fy * ((1 - fx) * value(x0, y1) + fx * value(x1, y1));
}

bool uniform_around(const ScreenBuffer& s, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = std::clamp(x + dx, 0, SCREEN_WIDTH - 1);
            const int ny = std::clamp(y + dy, 0, SCREEN_HEIGHT - 1);
            if (s.at(nx, ny) != s.at(x, y)) return false;
        }
    return true;
}

class SharpScaleTest : public testing::TestWithParam<std::pair<int, int>> {
  protected:
    void SetUp() override {
        fit_ = fit_picture(GetParam().first, GetParam().second, ScaleRule::sharp);
        ASSERT_FALSE(fit_.whole);
        scaler_.fit(fit_);
        out_.assign(static_cast<std::size_t>(fit_.width) * fit_.height, 0);
    }
    std::uint32_t* out() { return out_.data(); }
    PictureFit fit_;
    SharpScaler scaler_;
    std::vector<std::uint32_t> out_;
};

TEST_P(SharpScaleTest, IsTheEnlargedPictureSampledLinearly) {
    const ScreenBuffer picture = random_picture(1);
    scaler_.draw(picture, out(), fit_.width);
    int mixed_inside = 0, off = 0;
    for (int y = 0; y < fit_.height; ++y) {
        for (int x = 0; x < fit_.width; ++x) {
            const std::uint32_t seen = out_[static_cast<std::size_t>(y) * fit_.width + x];
            for (int shift : {0, 8, 16}) {
                const double want = channel_by_definition(picture, fit_, x, y, shift);
                const int got = static_cast<int>((seen >> shift) & 0xFF);
                if (std::abs(got - want) > 2.0) ++off;
            }
            // Sharp: a window pixel inside a game pixel whose neighbours all share its colour
            // is that colour exactly, never a mix.
            const int gx = static_cast<int>((x + 0.5) * SCREEN_WIDTH / fit_.width);
            const int gy = static_cast<int>((y + 0.5) * SCREEN_HEIGHT / fit_.height);
            if (uniform_around(picture, gx, gy) && seen != argb_of(PALETTE[picture.at(gx, gy)]))
                ++mixed_inside;
        }
    }
    EXPECT_EQ(off, 0);
    EXPECT_EQ(mixed_inside, 0);
}

TEST_P(SharpScaleTest, AnUpdateDrawsWhatAWholeDrawingDraws) {
    ScreenBuffer shown = random_picture(2);
    scaler_.draw(shown, out(), fit_.width);
    ScreenBuffer next = shown;
    std::mt19937 random(3);
    // Single pixels (rain) and a run across a row, at the edges too.
    for (int i = 0; i < 500; ++i)
        next.pixels[random() % next.pixels.size()] = static_cast<std::uint8_t>(random() % 16);
    for (int x = 100; x < 260; ++x)
        next.pixels[static_cast<std::size_t>(200 * SCREEN_WIDTH + x)] = 15;
    next.pixels[0] = static_cast<std::uint8_t>(shown.pixels[0] ^ 1);
    next.pixels[next.pixels.size() - 1] = static_cast<std::uint8_t>(shown.pixels.back() ^ 1);
    const PictureRect changed = scaler_.update(next, shown, out(), fit_.width);
    EXPECT_EQ(shown.pixels, next.pixels);
    std::vector<std::uint32_t> whole(out_.size());
    scaler_.draw(next, whole.data(), fit_.width);
    EXPECT_EQ(out_, whole);
    EXPECT_EQ(changed.left, 0);
    EXPECT_EQ(changed.top, 0);
    EXPECT_EQ(changed.right, fit_.width - 1);
    EXPECT_EQ(changed.bottom, fit_.height - 1);
    EXPECT_TRUE(scaler_.update(next, shown, out(), fit_.width).empty());
}

TEST_P(SharpScaleTest, OnePixelChangedRedrawsOnlyTheWindowPixelsShowingIt) {
    ScreenBuffer shown{};
    scaler_.draw(shown, out(), fit_.width);
    ScreenBuffer next = shown;
    next.pixels[static_cast<std::size_t>(240 * SCREEN_WIDTH + 320)] = 15;
    const PictureRect changed = scaler_.update(next, shown, out(), fit_.width);
    // The pixel's own window pixels and at most the one mixed column and row each side.
    const int size = (fit_.width + SCREEN_WIDTH - 1) / SCREEN_WIDTH + 2;
    EXPECT_LE(changed.width(), size);
    EXPECT_LE(changed.height(), size);
    EXPECT_GE(changed.width(), 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, SharpScaleTest,
                         testing::Values(std::pair{1366, 768}, std::pair{1280, 800},
                                         std::pair{1600, 900}, std::pair{1000, 1000},
                                         std::pair{3000, 1400}));

} // namespace
} // namespace trevlo
