// A new file on a POSIX system: made with O_EXCL in a folder open as a descriptor.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/new_file.h"

namespace trevlo {

static_assert(CURRENT_FOLDER == AT_FDCWD);

Result<int> open_folder(const std::string& path) {
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return errno_fault(errno);
    return folder;
}

void close_folder(int folder) {
    if (folder >= 0) ::close(folder);
}

Fault write_new_file(int folder, const char* name, std::string_view bytes) {
    const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno_fault(errno);
    int fault = 0;
    for (std::size_t written = 0; written < bytes.size() && fault == 0;) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fault = n < 0 ? errno : ENOSPC;
        if (n > 0) written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && fault == 0) fault = errno;
    if (fault == 0) return {};
    ::unlinkat(folder, name, 0);
    return errno_fault(fault);
}

} // namespace trevlo
