// The indexed PNG through libpng: rows of one index a byte, packed two a byte by libpng,
// deflated at the highest level. A game picture is large runs of few colours, so unfiltered
// rows compress best (a menu picture: under 2 KB).
#include "picture/png/indexed_png.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

// All of `bytes` into the open file, retrying what a signal cut short.
bool write_all(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the PNG into a file just opened as `fd` and closes it; false with errno set.
bool write_and_close(int fd, const std::string& png) {
    const bool written = write_all(fd, png);
    const int write_error = errno;
    if (::close(fd) != 0 || !written) {
        if (!written) errno = write_error != 0 ? write_error : EIO;
        return false;
    }
    return true;
}
} // namespace

std::string indexed_png(const ScreenBuffer& screen) {
    std::string png;
    if (!encode(screen, png)) png.clear();
    return png;
}

bool save_screenshot(int folder, const ScreenBuffer& screen, std::string& name,
                     std::string& error) {
    const std::string png = indexed_png(screen);
    if (png.empty()) {
        error = "libpng could not make the picture";
        return false;
    }
    for (int number = 1; number <= 9999; ++number) {
        char candidate[32];
        std::snprintf(candidate, sizeof candidate, "trevlo3-%04d.png", number);
        // O_EXCL: a file that exists, even one made a moment ago by another program, stays.
        const int fd = ::openat(folder, candidate, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0 || !write_and_close(fd, png)) {
            error = std::string("cannot write ") + candidate + ": " + std::strerror(errno);
            if (fd >= 0) ::unlinkat(folder, candidate, 0); // no half picture under the name
            return false;
        }
        name = candidate;
        return true;
    }
    error = "trevlo3-0001.png to trevlo3-9999.png all exist";
    return false;
}

} // namespace trevlo
