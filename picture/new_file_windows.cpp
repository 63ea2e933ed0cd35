// A new file on Windows: made with _O_EXCL in the current folder, in binary mode so the
// bytes stay as they are.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "picture/new_file.h"
#include "picture/screenshot.h"

namespace trevlo {

int write_new_file(int folder, const char* name, std::string_view bytes) {
    if (folder != CURRENT_FOLDER) return ENOTDIR;
    const int fd = ::_open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                           _S_IREAD | _S_IWRITE);
    if (fd < 0) return errno;
    int fault = 0;
    for (std::size_t written = 0; written < bytes.size() && fault == 0;) {
        const int n =
            ::_write(fd, bytes.data() + written, static_cast<unsigned>(bytes.size() - written));
        if (n <= 0) fault = n < 0 ? errno : ENOSPC;
        if (n > 0) written += static_cast<std::size_t>(n);
    }
    if (::_close(fd) != 0 && fault == 0) fault = errno;
    if (fault != 0) ::_unlink(name);
    return fault;
}

} // namespace trevlo
