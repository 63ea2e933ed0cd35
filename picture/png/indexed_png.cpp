// The indexed PNG through libpng: rows of one index a byte, packed two a byte by libpng,
// deflated at the highest level. A game picture is large runs of few colours, so unfiltered
// rows compress best (a menu picture: under 2 KB).
#include "picture/png/indexed_png.h"

#include <png.h>

#include <array>

#include "picture/screen.h"

namespace trevlo {

namespace {
void append_to_string(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}

void nothing_to_flush(png_structp) {}

// Writes the PNG into `out`; false if libpng gave up (it jumps back here).
bool encode(const ScreenBuffer& screen, std::string& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append_to_string, nothing_to_flush);
    png_set_IHDR(png, info, SCREEN_WIDTH, SCREEN_HEIGHT, 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, 16> palette{};
    for (std::size_t c = 0; c < palette.size(); ++c)
        palette[c] = {PALETTE[c].r, PALETTE[c].g, PALETTE[c].b};
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    png_set_packing(png);
    std::array<png_byte, SCREEN_WIDTH> row{};
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            row[static_cast<std::size_t>(x)] = screen.at(x, y) & 15;
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

std::string indexed_png(const ScreenBuffer& screen) {
    std::string png;
    if (!encode(screen, png)) png.clear();
    return png;
}

} // namespace trevlo
