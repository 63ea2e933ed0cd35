// Saving a screenshot on Windows: the first free name in the current folder, made with
// _O_EXCL so that no file is ever overwritten, in binary mode so the PNG stays whole.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "picture/screen.h"
#include "picture/screenshot.h"

namespace trevlo {

namespace {

bool write_all(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const int n =
            ::_write(fd, bytes.data() + written, static_cast<unsigned>(bytes.size() - written));
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

std::string cannot_write(const char* name) {
    return std::string("cannot write ") + name + ": " + std::strerror(errno);
}

} // namespace

bool save_screenshot(int folder, const ScreenBuffer& screen, std::string& name,
                     std::string& error) {
    if (folder != CURRENT_FOLDER) {
        error = "screenshots go to the current folder only";
        return false;
    }
    const std::string png = indexed_png(screen);
    for (int number = 1; number <= 9999; ++number) {
        char candidate[32];
        std::snprintf(candidate, sizeof candidate, "trevlo3-%04d.png", number);
        // _O_EXCL: a file that exists, even one made a moment ago by another program, stays.
        const int fd = ::_open(candidate, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                               _S_IREAD | _S_IWRITE);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error = cannot_write(candidate);
            return false;
        }
        const bool whole = write_all(fd, png);
        if (!whole) error = cannot_write(candidate);
        if (::_close(fd) != 0 && whole) error = cannot_write(candidate);
        if (!error.empty()) {
            ::_unlink(candidate); // no half picture under the name
            return false;
        }
        name = candidate;
        return true;
    }
    error = "trevlo3-0001.png to trevlo3-9999.png all exist";
    return false;
}

} // namespace trevlo
