// Screenshots: our PNG, read back with libpng, is indexed, compressed and holds the picture's
// colour indices with the game's palette; saving takes the first free name and never
// overwrites a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <string>

#include "picture/png/indexed_png.h"
#include "picture/screen.h"
#include "platform/new_file.h"
#include "support/fresh_folder.h"

namespace trevlo {
namespace {

using testing::read_file;
using testing::write_file;

// Every colour in stripes, and single pixels at the corners, so the packing of two
// pixels a byte and the rows are both seen.
ScreenBuffer test_picture() {
    ScreenBuffer s;
    // The stripes are 3 pixels wide and shift by one colour every 7 rows, and the modulo keeps
    // each value a valid index from 0 to 15. At x = 10, y = 20 that is 3 + 2 = 5.
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            s.pixels[static_cast<std::size_t>(y * SCREEN_WIDTH + x)] =
                static_cast<std::uint8_t>((x / 3 + y / 7) % 16);
    // Each corner value differs from the stripe beneath it (0, 5 and 9 here), so a lost or shifted
    // pixel at the start or end of the data shows up.
    s.pixels[0] = 15;
    s.pixels[SCREEN_WIDTH - 1] = 1;
    s.pixels[s.pixels.size() - 1] = 14;
    return s;
}

TEST(ScreenshotTest, ThePngHoldsTheIndicesAndThePalette) {
    const ScreenBuffer picture = test_picture();
    const std::string png = indexed_png(picture);
    png_image image{};
    // libpng's simplified reader refuses an image whose version is not set before the first call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    EXPECT_NE(image.format & PNG_FORMAT_FLAG_COLORMAP, 0u) << "not an indexed PNG";
    EXPECT_EQ(image.colormap_entries, 16u);
    // The two size macros below work from this format, so it has to be set before the buffers are
    // made. It asks for one index byte a pixel and three bytes a palette entry.
    image.format = PNG_FORMAT_RGB_COLORMAP;
    std::vector<png_byte> indices(PNG_IMAGE_SIZE(image));
    std::vector<png_byte> colours(PNG_IMAGE_COLORMAP_SIZE(image));
    // A row stride of 0 means rows without padding, so index i belongs to pixel i of the picture.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, indices.data(), 0, colours.data()))
        << image.message;
    for (std::size_t c = 0; c < 16; ++c) {
        EXPECT_EQ(colours[c * 3], PALETTE[c].r) << c;
        EXPECT_EQ(colours[c * 3 + 1], PALETTE[c].g) << c;
        EXPECT_EQ(colours[c * 3 + 2], PALETTE[c].b) << c;
    }
    ASSERT_EQ(indices.size(), picture.pixels.size());
    // Counting first gives one failure line instead of up to 307,200.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < indices.size(); ++i) differing += indices[i] != picture.pixels[i];
    EXPECT_EQ(differing, 0u);
}

TEST(ScreenshotTest, ThePictureIsCompressed) {
    // Stored without compression it took 154,218 bytes whatever it showed.
    EXPECT_LT(indexed_png(ScreenBuffer{}).size(), 1000u);
    // Packed two pixels a byte, the indices alone would take 640 * 480 / 2 = 153,600 bytes.
    EXPECT_LT(indexed_png(test_picture()).size(), 20000u);
}

TEST(ScreenshotTest, EqualPicturesGiveEqualBytes) {
    // Both sides are built and encoded separately, so a time stamp in the output could break this.
    // The file comparison further down relies on it too.
    EXPECT_EQ(indexed_png(test_picture()), indexed_png(test_picture()));
}

class ScreenshotFileTest : public ::testing::Test {
  protected:
    void SetUp() override { folder_.enter("trevlo3-screenshot"); }
    void TearDown() override { folder_.leave(); }
    testing::FreshFolder folder_;
};

TEST_F(ScreenshotFileTest, TakesTheFirstFreeNameAndKeepsOtherFiles) {
    write_file("trevlo3-0001.png", "someone else's");
    write_file("trevlo3-0003.png", "also kept");
    const ScreenBuffer picture = test_picture();
    // The first save fills the gap at 0002; the second must then step over both 0002 and 0003.
    for (const char* name : {"trevlo3-0002.png", "trevlo3-0004.png"}) {
        const Result<std::string> saved = save_screenshot(CURRENT_FOLDER, indexed_png(picture));
        ASSERT_TRUE(saved.ok()) << saved.fault().words();
        EXPECT_EQ(saved.value(), name);
    }
    EXPECT_EQ(read_file("trevlo3-0001.png"), "someone else's");
    EXPECT_EQ(read_file("trevlo3-0003.png"), "also kept");
    EXPECT_EQ(read_file("trevlo3-0002.png"), indexed_png(picture));
}

TEST_F(ScreenshotFileTest, AFolderThatCannotTakeTheFileGivesTheReason) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no folder descriptors: screenshots go to the current folder";
#else
    // A plain file's descriptor stands in for the folder, so creating a name below it fails with
    // "Not a directory", whatever rights the user has.
    write_file("not-a-folder", "");
    const int file = ::open("not-a-folder", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    const Result<std::string> saved = save_screenshot(file, indexed_png(test_picture()));
    ::close(file);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.fault(), FaultKind::system_error);
    const std::string& words = saved.fault().words();
    EXPECT_NE(words.find("cannot write trevlo3-0001.png: Not a directory"), std::string::npos)
        << words;
#endif
}

} // namespace
} // namespace trevlo
