// The game's icons as a desktop, a browser and Windows show them: every size shipped is
// there, square, in the game's 16 colours and nothing between them (a pixel is one of
// them or clear); the 16 and 24 px icons are the pixel maps drawn for their size, with
// the ball's eyes, nose and smile where the maps put them; the Windows .ico holds the
// sizes Windows asks for, its 16 and 24 the drawn ones.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "picture/screen.h"

namespace trevlo {
namespace {

const std::filesystem::path SOURCE = TREVLO_SOURCE_DIR;

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A square picture as palette indices, CLEAR for a transparent pixel and NOT_PALETTE for
// any other colour.
constexpr int CLEAR = -1;
constexpr int NOT_PALETTE = -2;
struct Icon {
    int size = 0;
    std::vector<int> pixels;
    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * size + x)]; }
};

int palette_index(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    if (a == 0) return CLEAR;
    if (a != 255) return NOT_PALETTE;
    for (std::size_t i = 0; i < PALETTE.size(); ++i)
        if (PALETTE[i].r == r && PALETTE[i].g == g && PALETTE[i].b == b) return static_cast<int>(i);
    return NOT_PALETTE;
}

// Decodes a PNG (any of its formats) to an Icon; an empty one if it is not a square PNG.
Icon decode_png(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (image.width != image.height ||
        !png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    Icon icon{static_cast<int>(image.width), {}};
    for (std::size_t p = 0; p + 3 < rgba.size(); p += 4)
        icon.pixels.push_back(palette_index(rgba[p], rgba[p + 1], rgba[p + 2], rgba[p + 3]));
    return icon;
}

// A pixel map as dist/icons/pixel_map.py reads it: a hexadecimal digit a palette index,
// '.' clear, lines starting with '#' left out.
Icon read_pixel_map(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') rows.push_back(line);
    Icon icon{static_cast<int>(rows.size()), {}};
    for (const std::string& row : rows)
        for (char c : row)
            icon.pixels.push_back(c == '.' ? CLEAR : std::stoi(std::string(1, c), nullptr, 16));
    return icon;
}

std::string describe(const std::filesystem::path& path) {
    return std::filesystem::relative(path, SOURCE).string();
}

struct ShippedIcon {
    const char* file;
    int size;
};
// The desktop's hicolor sizes (the package, the window, the web page's small icons and
// the .ico take them) and the web page's large ones.
constexpr ShippedIcon SHIPPED[] = {
    {"dist/icons/trevlo3-16.png", 16},     {"dist/icons/trevlo3-24.png", 24},
    {"dist/icons/trevlo3-32.png", 32},     {"dist/icons/trevlo3-48.png", 48},
    {"dist/icons/trevlo3-64.png", 64},     {"dist/icons/trevlo3-128.png", 128},
    {"dist/icons/trevlo3-256.png", 256},   {"hosts/web/icons/icon-192.png", 192},
    {"hosts/web/icons/icon-512.png", 512},
};

TEST(IconsTest, EverySizeIsThereInTheGamesColoursAlone) {
    for (const ShippedIcon& shipped : SHIPPED) {
        const std::filesystem::path path = SOURCE / shipped.file;
        SCOPED_TRACE(shipped.file);
        const Icon icon = decode_png(read_bytes(path));
        if (icon.size != shipped.size) {
            ADD_FAILURE() << "missing, or not a square PNG of its size";
            continue;
        }
        std::set<int> colours(icon.pixels.begin(), icon.pixels.end());
        EXPECT_EQ(colours.count(NOT_PALETTE), 0u)
            << std::count(icon.pixels.begin(), icon.pixels.end(), NOT_PALETTE)
            << " pixels of a colour the game does not have, or half clear";
        colours.erase(CLEAR);
        colours.erase(NOT_PALETTE);
        EXPECT_GE(colours.size(), 3u) << "fewer than 3 of the game's colours";
    }
}

TEST(IconsTest, TheSmallIconsAreTheirPixelMaps) {
    for (int size : {16, 24}) {
        const std::string name = "dist/icons/trevlo3-" + std::to_string(size);
        SCOPED_TRACE(name);
        const Icon drawn = read_pixel_map(SOURCE / (name + ".txt"));
        const Icon icon = decode_png(read_bytes(SOURCE / (name + ".png")));
        ASSERT_EQ(drawn.size, size);
        ASSERT_EQ(drawn.pixels.size(), static_cast<std::size_t>(size * size));
        EXPECT_EQ(icon.pixels, drawn.pixels) << "remake it with dist/icons/make-icons.sh";
    }
}

// The ball's face where the maps draw it: the two eye rings yellow (a shielded ball's)
// round a white pupil, black between ring and pupil where there is room, the nose and
// the smile white. A scaled-down picture has none of these crisp.
constexpr int BLACK = 0, YELLOW = 14, WHITE = 15;
struct FacePixel {
    int size;
    const char* what;
    int x, y, colour;
};
constexpr FacePixel FACE[] = {
    {16, "left pupil", 5, 6, WHITE},
    {16, "right pupil", 10, 6, WHITE},
    {16, "left eye ring", 4, 6, YELLOW},
    {16, "left eye ring", 5, 5, YELLOW},
    {16, "right eye ring", 11, 6, YELLOW},
    {16, "right eye ring", 10, 7, YELLOW},
    {16, "gap between the eyes", 7, 6, BLACK},
    {16, "nose", 7, 9, WHITE},
    {16, "nose", 8, 9, WHITE},
    {16, "gap below the nose", 7, 10, BLACK},
    {16, "smile's left end", 4, 11, WHITE},
    {16, "smile's right end", 11, 11, WHITE},
    {16, "smile", 5, 12, WHITE},
    {16, "smile", 10, 12, WHITE},
    {16, "gap inside the smile", 7, 11, BLACK},
    {24, "left pupil", 8, 9, WHITE},
    {24, "right pupil", 15, 9, WHITE},
    {24, "gap round the left pupil", 7, 9, BLACK},
    {24, "gap round the right pupil", 15, 10, BLACK},
    {24, "left eye ring", 6, 9, YELLOW},
    {24, "left eye ring", 8, 7, YELLOW},
    {24, "right eye ring", 17, 9, YELLOW},
    {24, "right eye ring", 15, 11, YELLOW},
    {24, "nose", 11, 13, WHITE},
    {24, "nose", 12, 14, WHITE},
    {24, "smile's left end", 6, 17, WHITE},
    {24, "smile's right end", 17, 17, WHITE},
    {24, "smile", 8, 18, WHITE},
    {24, "smile", 9, 19, WHITE},
    {24, "smile", 14, 19, WHITE},
    {24, "gap inside the smile", 12, 18, BLACK},
};

TEST(IconsTest, TheSmallIconsShowTheFace) {
    for (int size : {16, 24}) {
        const std::string name = "dist/icons/trevlo3-" + std::to_string(size) + ".png";
        const Icon icon = decode_png(read_bytes(SOURCE / name));
        ASSERT_EQ(icon.size, size) << name;
        for (const FacePixel& face : FACE) {
            if (face.size != size) continue;
            EXPECT_EQ(icon.at(face.x, face.y), face.colour)
                << name << ": the " << face.what << " at (" << face.x << ", " << face.y << ")";
        }
    }
}

// ---------------------------------------------------------------- the Windows icon

std::uint32_t little_endian(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes.at(at + static_cast<std::size_t>(i)));
    return value;
}

// An .ico entry kept as a bitmap: a BITMAPINFOHEADER (its height the picture's and the
// mask's), the colours of a palette for 4 or 8 bits a pixel, the pixels bottom up, then
// the 1-bit mask, 1 for clear. Rows are padded to 4 bytes.
Icon decode_ico_bitmap(const std::string& bytes, int size) {
    const std::size_t header = little_endian(bytes, 0, 4);
    const int bits = static_cast<int>(little_endian(bytes, 14, 2));
    const std::size_t colours =
        bits <= 8 ? (little_endian(bytes, 32, 4) != 0 ? little_endian(bytes, 32, 4)
                                                      : std::size_t{1} << bits)
                  : 0;
    const std::size_t palette = header, pixels = palette + 4 * colours;
    const std::size_t row = static_cast<std::size_t>((size * bits + 31) / 32 * 4);
    const std::size_t mask = pixels + row * static_cast<std::size_t>(size);
    const std::size_t mask_row = static_cast<std::size_t>((size + 31) / 32 * 4);
    Icon icon{size, std::vector<int>(static_cast<std::size_t>(size * size))};
    for (int y = 0; y < size; ++y) {
        const std::size_t from = pixels + row * static_cast<std::size_t>(size - 1 - y);
        for (int x = 0; x < size; ++x) {
            std::size_t bgra;
            std::uint8_t alpha = 255;
            if (bits == 32) {
                bgra = from + 4 * static_cast<std::size_t>(x);
                alpha = static_cast<std::uint8_t>(bytes.at(bgra + 3));
            } else {
                const std::size_t bit = static_cast<std::size_t>(x * bits);
                const unsigned byte = static_cast<std::uint8_t>(bytes.at(from + bit / 8));
                const unsigned index = byte >> (8 - bits - bit % 8) & ((1u << bits) - 1);
                bgra = palette + 4 * index;
            }
            const std::size_t m = mask + mask_row * static_cast<std::size_t>(size - 1 - y);
            const unsigned mask_byte =
                static_cast<std::uint8_t>(bytes.at(m + static_cast<std::size_t>(x / 8)));
            if ((mask_byte >> (7 - x % 8) & 1) != 0) alpha = 0;
            icon.pixels[static_cast<std::size_t>(y * size + x)] =
                palette_index(static_cast<std::uint8_t>(bytes.at(bgra + 2)),
                              static_cast<std::uint8_t>(bytes.at(bgra + 1)),
                              static_cast<std::uint8_t>(bytes.at(bgra)), alpha);
        }
    }
    return icon;
}

// The .ico's entries by size: its directory (6 bytes, then 16 an entry: width and height,
// 0 for 256, ..., the length and the offset of the picture), each picture a PNG or a bitmap.
std::vector<Icon> ico_entries(const std::string& ico) {
    std::vector<Icon> entries;
    const std::uint32_t count = little_endian(ico, 4, 2);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
        const int size = static_cast<std::uint8_t>(ico.at(entry)) == 0
                             ? 256
                             : static_cast<std::uint8_t>(ico.at(entry));
        const std::string picture =
            ico.substr(little_endian(ico, entry + 12, 4), little_endian(ico, entry + 8, 4));
        const bool png = picture.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
        entries.push_back(png ? decode_png(picture) : decode_ico_bitmap(picture, size));
        EXPECT_EQ(entries.back().size, size) << "entry " << i << " is not the size it says";
    }
    return entries;
}

TEST(IconsTest, TheWindowsIconHoldsTheSizesWindowsAsksFor) {
    const std::filesystem::path ico = TREVLO_TEST_ICO;
    ASSERT_FALSE(ico.empty()) << "icotool is missing (Debian icoutils; tools/install-deps.sh "
                                 "test installs it), so no .ico was made";
    const std::vector<Icon> entries = ico_entries(read_bytes(ico));
    std::set<int> sizes;
    for (const Icon& entry : entries) {
        sizes.insert(entry.size);
        const std::filesystem::path png =
            SOURCE / "dist/icons" / ("trevlo3-" + std::to_string(entry.size) + ".png");
        EXPECT_EQ(entry.pixels, decode_png(read_bytes(png)).pixels)
            << "the .ico's " << entry.size << " px picture is not " << describe(png);
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 256}));
}

} // namespace
} // namespace trevlo
