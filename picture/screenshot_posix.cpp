// Saving a screenshot on a POSIX system: the first free name in a folder open as a
// descriptor, made with O_EXCL so that no file is ever overwritten.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "picture/screenshot.h"

namespace trevlo {

static_assert(CURRENT_FOLDER == AT_FDCWD);

bool save_screenshot(int folder, const ScreenBuffer& screen, std::string& name,
                     std::string& error) {
    const std::string png = indexed_png(screen);
    for (int number = 1; number <= 9999; ++number) {
        char candidate[32];
        std::snprintf(candidate, sizeof candidate, "trevlo3-%04d.png", number);
        // O_EXCL: a file that exists, even one made a moment ago by another program, stays.
        const int fd = ::openat(folder, candidate, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error = std::string("cannot write ") + candidate + ": " + std::strerror(errno);
            return false;
        }
        std::size_t written = 0;
        while (written < png.size()) {
            const ssize_t n = ::write(fd, png.data() + written, png.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error = std::string("cannot write ") + candidate + ": " + std::strerror(errno);
                ::close(fd);
                ::unlinkat(folder, candidate, 0); // no half picture under the name
                return false;
            }
            written += static_cast<std::size_t>(n);
        }
        if (::close(fd) != 0) {
            error = std::string("cannot write ") + candidate + ": " + std::strerror(errno);
            ::unlinkat(folder, candidate, 0);
            return false;
        }
        name = candidate;
        return true;
    }
    error = "trevlo3-0001.png to trevlo3-9999.png all exist";
    return false;
}

} // namespace trevlo
