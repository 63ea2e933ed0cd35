// The picture a window shows: palette conversion, whole-factor placement and the
// update that rewrites only what changed.
#include <gtest/gtest.h>

#include <vector>

#include "picture/present.h"
#include "picture/screen.h"
#include "platform/random.h"

namespace trevlo {
namespace {

TEST(Present, EveryIndexBecomesItsPaletteColour) {
    ScreenBuffer s;
    for (std::size_t i = 0; i < s.pixels.size(); ++i)
        s.pixels[i] = static_cast<std::uint8_t>(i % 16);
    std::vector<std::uint32_t> out(s.pixels.size());
    indices_to_argb(s, out.data());
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(out[i], argb_of(PALETTE[i % 16])) << i;
    // The fixed values pin the layout apart from argb_of itself: alpha in the top byte, then red,
    // green and blue. Entry 6 has three different colour bytes, so swapped channels would show.
    EXPECT_EQ(argb_of(PALETTE[15]), 0xFFFFFFFFu);
    EXPECT_EQ(argb_of(PALETTE[8]), 0xFF555555u);
    EXPECT_EQ(argb_of(PALETTE[6]), 0xFFAA5500u);
}

struct PlaceCase {
    int w, h, scale, x, y;
};

TEST(Present, ThePictureTakesTheLargestWholeFactorAndIsCentred) {
    // The factor is the smaller of w / 640 and h / 480, rounded down, and each offset is half of
    // what is left over. 2560x1440 allows 4 across but 3 down, so 3 is used and x is (2560 - 1920)
    // / 2 = 320. A window smaller than the picture still gets factor 1, and the offsets turn
    // negative: (600 - 640) / 2 = -20.
    const PlaceCase cases[] = {{640, 480, 1, 0, 0},      {820, 600, 1, 90, 60},
                               {1280, 960, 2, 0, 0},     {1400, 1000, 2, 60, 20},
                               {1920, 1080, 2, 320, 60}, {2560, 1440, 3, 320, 0},
                               {600, 400, 1, -20, -40}};
    for (const auto& c : cases) {
        PicturePlace p = place_picture(c.w, c.h);
        EXPECT_EQ(p.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(p.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(p.y, c.y) << c.w << "x" << c.h;
    }
}

class UpdateTest : public ::testing::TestWithParam<int> {};

TEST_P(UpdateTest, AnUpdatedPictureEqualsAFullDrawingFrameAfterFrame) {
    const int scale = GetParam();
    // The pitch counts pixels, not bytes, as it is used to index a vector of 32-bit values.
    const std::ptrdiff_t pitch = SCREEN_WIDTH * scale + 7; // rows wider than the picture
    std::vector<std::uint32_t> updated(static_cast<std::size_t>(pitch * SCREEN_HEIGHT * scale));
    std::vector<std::uint32_t> full(updated.size());
    ScreenBuffer s, shown;
    // The window must hold the picture in shown before the first update, because update_picture
    // rewrites only where s and shown differ. Without this drawing, pixels that never change would
    // keep the vector's zeros instead of their palette colour.
    draw_picture(shown, updated.data(), scale, pitch);
    Pcg32 random(3);
    for (int frame = 0; frame < 20; ++frame) {
        for (int n = 0; n < 500; ++n) {
            // A draw may hit the same pixel twice or store the colour already there, so a frame
            // also contains writes that change nothing.
            auto i = random.next_u32() % s.pixels.size();
            s.pixels[i] = static_cast<std::uint8_t>(random.next_u32() % 16);
        }
        update_picture(s, shown, updated.data(), scale, pitch);
        draw_picture(s, full.data(), scale, pitch);
        for (int y = 0; y < SCREEN_HEIGHT * scale; ++y)
            for (int x = 0; x < SCREEN_WIDTH * scale; ++x)
                ASSERT_EQ(updated[static_cast<std::size_t>(y * pitch + x)],
                          full[static_cast<std::size_t>(y * pitch + x)])
                    << "frame " << frame << " at " << x << "," << y;
        // The update also brings shown level with s; the next frame's comparison relies on that.
        EXPECT_EQ(shown.pixels, s.pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, UpdateTest, ::testing::Values(1, 2, 3, 4, 5));

// Each screen pixel becomes a block of scale x scale window pixels of its colour,
// and the window pixels beyond the picture's width keep what they held.
TEST(Present, AtEveryScaleEachPixelIsABlockOfItsColour) {
    ScreenBuffer s;
    Pcg32 random(8);
    for (auto& p : s.pixels) p = static_cast<std::uint8_t>(random.next_u32() % 16);
    // Its top byte is 0x12 where the palette colours checked above have alpha 0xFF, so a write
    // past the picture's width stands out.
    constexpr std::uint32_t UNTOUCHED = 0x12345678u;
    for (int scale = 1; scale <= 5; ++scale) {
        const std::ptrdiff_t pitch = SCREEN_WIDTH * scale + 5;
        std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch * SCREEN_HEIGHT * scale),
                                       UNTOUCHED);
        draw_picture(s, out.data(), scale, pitch);
        for (int y = 0; y < SCREEN_HEIGHT * scale; ++y)
            for (int x = 0; x < pitch; ++x) {
                // Integer division maps a window pixel back to its screen pixel: at scale 3,
                // columns 3, 4 and 5 all show screen column 1.
                const std::uint32_t expected = x < SCREEN_WIDTH * scale
                                                   ? argb_of(PALETTE[s.at(x / scale, y / scale)])
                                                   : UNTOUCHED;
                ASSERT_EQ(out[static_cast<std::size_t>(y * pitch + x)], expected)
                    << "scale " << scale << " at " << x << "," << y;
            }
    }
}

TEST(Present, TheChangedPartIsReportedAndNothingWhenNothingChanged) {
    ScreenBuffer s, shown;
    std::vector<std::uint32_t> out(SCREEN_WIDTH * SCREEN_HEIGHT);
    EXPECT_TRUE(update_picture(s, shown, out.data(), 1, SCREEN_WIDTH).empty());
    s.pixels[static_cast<std::size_t>(200 * SCREEN_WIDTH + 321)] = 12;
    PictureRect r = update_picture(s, shown, out.data(), 1, SCREEN_WIDTH);
    ASSERT_FALSE(r.empty());
    // The edges are inclusive, so a change in one row gives top and bottom both 200. Sideways the
    // rectangle may be wider than the change, hence bounds here instead of exact values.
    EXPECT_LE(r.left, 321);
    EXPECT_GE(r.right, 321);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.bottom, 200);
    EXPECT_LE(r.width(), 16); // a run of 8 pixels around it, not the whole row
    EXPECT_EQ(out[static_cast<std::size_t>(200 * SCREEN_WIDTH + 321)], argb_of(PALETTE[12]));
    // The update before this one copied the change into shown, so the same picture now yields an
    // empty rectangle.
    EXPECT_TRUE(update_picture(s, shown, out.data(), 1, SCREEN_WIDTH).empty());
}

// A web page's canvas holds each pixel as the bytes red, green, blue, alpha.
TEST(Present, ACanvasGetsTheBytesRedGreenBlueAlpha) {
    ScreenBuffer s, shown;
    for (std::size_t i = 0; i < 16; ++i) s.pixels[i] = static_cast<std::uint8_t>(i);
    std::vector<std::uint32_t> out(SCREEN_WIDTH * SCREEN_HEIGHT);
    update_picture(s, shown, out.data(), 1, SCREEN_WIDTH, PixelFormat::rgba_bytes);
    // Reading the memory byte by byte checks the order a canvas sees, whatever the machine's byte
    // order.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(out.data());
    // Pixel 0 is left out: its index 0 equals the one in shown, so the update does not write it
    // and its alpha byte is still 0.
    for (std::size_t i = 1; i < 16; ++i) {
        EXPECT_EQ(bytes[4 * i], PALETTE[i].r) << i;
        EXPECT_EQ(bytes[4 * i + 1], PALETTE[i].g) << i;
        EXPECT_EQ(bytes[4 * i + 2], PALETTE[i].b) << i;
        EXPECT_EQ(bytes[4 * i + 3], 0xFF) << i;
    }
    EXPECT_EQ(pixel_of_colour(PALETTE[6], PixelFormat::argb), argb_of(PALETTE[6]));
}

} // namespace
} // namespace trevlo
