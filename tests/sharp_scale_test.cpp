// The picture in a window of any size: which windows keep a whole factor, where the
// fractional picture goes, and the sharp scale itself against its definition (each window
// pixel the game pixels under it, by the share of it each covers), its strokes as even as
// the window's pixels allow, drawn whole and updated where the picture changed.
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
    int x, y, width, height;
};

class FitTest : public testing::TestWithParam<Fit> {};

TEST_P(FitTest, FillsTheLimitingSideWholeWhereAWholeFactorDoes) {
    const Fit& want = GetParam();
    const PictureFit fit = fit_picture(want.window_width, want.window_height, ScaleRule::sharp);
    EXPECT_EQ(fit.whole, want.whole);
    EXPECT_EQ(fit.x, want.x);
    EXPECT_EQ(fit.y, want.y);
    EXPECT_EQ(fit.width, want.width);
    EXPECT_EQ(fit.height, want.height);
    // Any window larger than the picture: its height filled on 4:3 and wider, its width
    // on taller ones, to within the slack a whole factor may leave.
    if (want.window_width >= SCREEN_WIDTH && want.window_height >= SCREEN_HEIGHT) {
        const bool width_limits =
            want.window_width * SCREEN_HEIGHT <= want.window_height * SCREEN_WIDTH;
        if (width_limits) {
            EXPECT_GE(fit.width, want.window_width - WHOLE_FIT_SLACK);
        } else {
            EXPECT_GE(fit.height, want.window_height - WHOLE_FIT_SLACK);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FitTest,
    testing::Values(
        // Laptops' screens and the common desktops: the height, sharp.
        Fit{1366, 768, false, 171, 0, 1024, 768}, Fit{1280, 800, false, 107, 0, 1066, 800},
        Fit{1440, 900, false, 120, 0, 1200, 900}, Fit{1536, 864, false, 192, 0, 1152, 864},
        Fit{1600, 900, false, 200, 0, 1200, 900}, Fit{1920, 1080, false, 240, 0, 1440, 1080},
        Fit{1920, 1200, false, 160, 0, 1600, 1200}, Fit{3000, 1500, false, 500, 0, 2000, 1500},
        Fit{3000, 1400, false, 567, 0, 1866, 1400}, Fit{3840, 2160, false, 480, 0, 2880, 2160},
        // 4:3 and taller: the width.
        Fit{1024, 768, false, 0, 0, 1024, 768}, Fit{800, 600, false, 0, 0, 800, 600},
        Fit{1000, 1000, false, 0, 125, 1000, 750}, Fit{1080, 1920, false, 0, 555, 1080, 810},
        // A whole factor that fills the side exactly or within a few pixels.
        Fit{2560, 1440, true, 320, 0, 1920, 1440}, Fit{1280, 1024, true, 0, 32, 1280, 960},
        Fit{1280, 964, true, 0, 2, 1280, 960}, Fit{1920, 1440, true, 0, 0, 1920, 1440},
        Fit{642, 483, true, 1, 1, 640, 480}, Fit{640, 480, true, 0, 0, 640, 480},
        // One pixel more than the slack: sharp.
        Fit{1290, 965, false, 2, 0, 1286, 965},
        // Smaller than the picture: the whole factor 1, cut.
        Fit{600, 400, true, -20, -40, 640, 480}, Fit{1000, 470, true, 180, -5, 640, 480}));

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

// The definition, worked out on its own in floating point: window pixel d covers [d, d + 1)
// of the picture's span, game pixel g [g * s, (g + 1) * s); a window pixel is the mean of the
// game pixels under it by the share of it each covers (at scales above 1, at most two).
double share(int d, int g, double s) {
    return std::max(0.0, std::min(d + 1.0, (g + 1) * s) - std::max(d + 0.0, g * s));
}

double channel_by_definition(const ScreenBuffer& s, const PictureFit& fit, int wx, int wy,
                             int shift) {
    const double sx = static_cast<double>(fit.width) / SCREEN_WIDTH;
    const double sy = static_cast<double>(fit.height) / SCREEN_HEIGHT;
    double sum = 0;
    for (int gy = static_cast<int>(wy / sy);
         gy <= std::min(SCREEN_HEIGHT - 1, static_cast<int>((wy + 1) / sy)); ++gy)
        for (int gx = static_cast<int>(wx / sx);
             gx <= std::min(SCREEN_WIDTH - 1, static_cast<int>((wx + 1) / sx)); ++gx)
            sum += share(wx, gx, sx) * share(wy, gy, sy) *
                   ((argb_of(PALETTE[s.at(gx, gy)]) >> shift) & 0xFF);
    return sum;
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

TEST_P(SharpScaleTest, IsEachWindowPixelTheGamePixelsUnderIt) {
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

// A window's update frame after frame, as the game draws: rain all over, a line, a block
// and bands drawn into where nothing changed, only the bands drawn into marked. Each frame
// the window must show what a whole drawing of that picture shows. From a scale of 2
// (1920x1080, 1290x965, 3000x1400) the rows an edge crosses are mixed from the window
// rows the update drew just before, below 2 from the scaled lines: both must stay exact.
TEST_P(SharpScaleTest, UpdatesOfTheDrawnBandsShowWhatAWholeDrawingShows) {
    ScreenBuffer shown = random_picture(4);
    scaler_.draw(shown, out(), fit_.width);
    ScreenBuffer screen = shown;
    std::mt19937 random(5);
    std::vector<std::uint32_t> whole(out_.size());
    for (int frame = 0; frame < 12; ++frame) {
        DrawnParts drawn{};
        const auto set = [&](int x, int y, std::uint8_t colour) {
            screen.pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH + x] = colour;
            drawn.bands[static_cast<std::size_t>(y)] |=
                static_cast<std::uint8_t>(1u << (x / DRAWN_BAND_WIDTH));
        };
        for (int i = 0; i < 300; ++i)
            set(static_cast<int>(random() % SCREEN_WIDTH),
                static_cast<int>(random() % SCREEN_HEIGHT),
                static_cast<std::uint8_t>(random() % 16));
        const int line_y = static_cast<int>(random() % SCREEN_HEIGHT);
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            set(x, line_y, static_cast<std::uint8_t>(frame % 16));
        const int left = static_cast<int>(random() % (SCREEN_WIDTH - 40));
        const int top = static_cast<int>(random() % (SCREEN_HEIGHT - 30));
        for (int y = top; y < top + 30; ++y)
            for (int x = left; x < left + 40; ++x)
                set(x, y, static_cast<std::uint8_t>(random() % 16));
        set(0, 0, static_cast<std::uint8_t>(random() % 16));
        set(SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, static_cast<std::uint8_t>(random() % 16));
        drawn.bands[static_cast<std::size_t>(random() % SCREEN_HEIGHT)] = EVERY_BAND;

        scaler_.update(screen, drawn, shown, out(), fit_.width);
        ASSERT_EQ(shown.pixels, screen.pixels) << "frame " << frame;
        scaler_.draw(screen, whole.data(), fit_.width);
        ASSERT_EQ(out_, whole) << "frame " << frame;
    }
}

// Outside the bands drawn into the screen is taken to be as shown: a change there is not
// looked at (the host marks every pixel it draws).
TEST_P(SharpScaleTest, AnUpdateLooksOnlyAtTheBandsDrawnInto) {
    ScreenBuffer shown{};
    scaler_.draw(shown, out(), fit_.width);
    ScreenBuffer next = shown;
    next.pixels[static_cast<std::size_t>(240 * SCREEN_WIDTH + 320)] = 15;
    DrawnParts drawn{};
    drawn.bands[240] = 1; // the band of columns 0..127 only
    EXPECT_TRUE(scaler_.update(next, drawn, shown, out(), fit_.width).empty());
    EXPECT_EQ(shown.at(320, 240), 0);
    drawn.bands[240] = static_cast<std::uint8_t>(1u << (320 / DRAWN_BAND_WIDTH));
    EXPECT_FALSE(scaler_.update(next, drawn, shown, out(), fit_.width).empty());
    EXPECT_EQ(shown.at(320, 240), 15);
}

INSTANTIATE_TEST_SUITE_P(Windows, SharpScaleTest,
                         testing::Values(std::pair{1366, 768}, std::pair{1280, 800},
                                         std::pair{1600, 900}, std::pair{1920, 1080},
                                         std::pair{1000, 1000}, std::pair{3000, 1400},
                                         std::pair{1290, 965}));

// The tap of each window column at the scale of 1366x768 (1.6) and of 1920x1080 (2.25):
// a mix only where an edge between two game pixels falls inside the window pixel, by the
// share the second covers; elsewhere the game pixel under the pixel's centre, alone.
TEST(SharpTapTest, MixesOnlyTheWindowPixelAnEdgeCrosses) {
    for (const auto& [source, target] :
         {std::pair{640, 1024}, std::pair{480, 768}, std::pair{640, 1440}, std::pair{480, 1066}}) {
        const double s = static_cast<double>(target) / source;
        int mixed = 0;
        for (int d = 0; d < target; ++d) {
            const SharpTap tap = sharp_tap(d, source, target);
            // The edge at k * s inside (d, d + 1): k * target strictly between d and d + 1
            // times source.
            const long long k = (static_cast<long long>(d) * source) / target + 1;
            const bool edge_inside = k < source && k * target < (d + 1LL) * source;
            const double covered = d + 1 - k * s;
            const int want = static_cast<int>(std::lround(covered * 256));
            if (edge_inside && want > 0 && want < 256) {
                ++mixed;
                EXPECT_EQ(tap.first, k - 1) << d;
                EXPECT_EQ(tap.second, k) << d;
                EXPECT_EQ(tap.weight, want) << d;
            } else {
                EXPECT_EQ(tap.weight, 0) << d;
                EXPECT_EQ(tap.first, tap.second) << d;
                EXPECT_EQ(tap.first, std::min(source - 1, static_cast<int>((d + 0.5) / s))) << d;
            }
        }
        EXPECT_GT(mixed, source / 2) << target;
    }
}

TEST(SharpTapTest, AWholeScaleIsNeverMixed) {
    for (int d = 0; d < 1280; ++d) {
        const SharpTap tap = sharp_tap(d, 640, 1280);
        EXPECT_EQ(tap.weight, 0);
        EXPECT_EQ(tap.first, d / 2);
    }
}

// One-pixel white strokes on black, three game pixels apart, drawn at 1366x768 (1.6): each
// stroke is 1 or 2 window pixels past the half-way mix, never more, its light adds up to
// 1.6 pixels, and only the window columns (rows) an edge crosses are mixed.
class StrokeTest : public testing::TestWithParam<bool> {};

TEST_P(StrokeTest, EveryOnePixelStrokeIsOneOrTwoWindowPixelsAndWeighsTheScale) {
    const bool columns = GetParam();
    const PictureFit fit = fit_picture(1366, 768, ScaleRule::sharp);
    ASSERT_FALSE(fit.whole);
    SharpScaler scaler;
    scaler.fit(fit);
    ScreenBuffer strokes{};
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if ((columns ? x : y) % 3 == 1)
                strokes.pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH + x] = 15;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(fit.width) * fit.height);
    scaler.draw(strokes, out.data(), fit.width);
    const int span = columns ? fit.width : fit.height;
    const double s = span / static_cast<double>(columns ? SCREEN_WIDTH : SCREEN_HEIGHT);
    // The light along the middle row (column) of the picture, 0..1 a window pixel.
    std::vector<double> light(static_cast<std::size_t>(span));
    for (int d = 0; d < span; ++d) {
        const std::size_t at = columns ? static_cast<std::size_t>(fit.height / 2) * fit.width + d
                                       : static_cast<std::size_t>(d) * fit.width + fit.width / 2;
        light[static_cast<std::size_t>(d)] = (out[at] & 0xFF) / 255.0;
    }
    int strokes_seen = 0;
    for (int g = 1; g < (columns ? SCREEN_WIDTH : SCREEN_HEIGHT); g += 3) {
        const int from = static_cast<int>(g * s) - 1, to = static_cast<int>((g + 1) * s) + 1;
        int wide = 0;
        double sum = 0;
        for (int d = std::max(0, from); d <= std::min(span - 1, to); ++d) {
            const double l = light[static_cast<std::size_t>(d)];
            wide += l > 0.5;
            sum += l;
            // Mixed only where an edge of the stroke lies inside the window pixel.
            const bool edge_inside =
                (d < g * s && g * s < d + 1) || (d < (g + 1) * s && (g + 1) * s < d + 1);
            if (!edge_inside) {
                EXPECT_TRUE(l == 0.0 || l == 1.0) << "window pixel " << d;
            }
        }
        EXPECT_GE(wide, 1) << "stroke " << g;
        EXPECT_LE(wide, 2) << "stroke " << g;
        EXPECT_NEAR(sum, s, 0.02) << "stroke " << g;
        ++strokes_seen;
    }
    EXPECT_GT(strokes_seen, 150);
}

INSTANTIATE_TEST_SUITE_P(ColumnsAndRows, StrokeTest, testing::Bool());

} // namespace
} // namespace trevlo
