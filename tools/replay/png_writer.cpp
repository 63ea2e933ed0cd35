// PNG output through libpng: 8-bit RGB, no time stamp, so equal screens give
// equal bytes.
#include "tools/replay/png_writer.h"

#include <png.h>

#include <vector>

#include "picture/screen.h"
#include "platform/file_keeping.h"
#include "shell/settings_file.h"

namespace trevlo::replay {

namespace {
// libpng writes into memory; the file is written whole afterwards, as any output of ours.
void add_to_bytes(png_structp png, png_bytep data, png_size_t size) {
    auto* bytes = static_cast<std::string*>(png_get_io_ptr(png));
    bytes->append(reinterpret_cast<const char*>(data), size);
}
void nothing_to_flush(png_structp) {}
} // namespace

bool write_png(const ScreenBuffer& screen, const std::string& path, std::string& error) {
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        error = "libpng could not start";
        return false;
    }
    std::vector<png_byte> row(SCREEN_WIDTH * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "libpng failed writing " + path;
        return false;
    }
    png_set_write_fn(png, &bytes, add_to_bytes, nothing_to_flush);
    png_set_IHDR(png, info, SCREEN_WIDTH, SCREEN_HEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const Rgb& c = PALETTE[screen.at(x, y) & 15];
            row[static_cast<std::size_t>(x * 3)] = c.r;
            row[static_cast<std::size_t>(x * 3 + 1)] = c.g;
            row[static_cast<std::size_t>(x * 3 + 2)] = c.b;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    WritingFile file;
    Fault fault = file.open(path, SETTINGS_FILE_NAME);
    if (fault.empty()) {
        file.write(bytes);
        fault = file.finish();
    }
    if (!fault.empty()) error = "cannot write " + path + ": " + fault;
    return fault.empty();
}

} // namespace trevlo::replay
