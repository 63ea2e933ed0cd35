// A new file on Windows: made with _O_EXCL, in binary mode so the bytes stay as they are;
// a folder is known by its path.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/new_file.h"

namespace trevlo {

namespace {
// The folders opened, by the number open_folder gave them; a closed one is empty.
std::vector<std::filesystem::path> open_folders;

// The file's name in its folder, as the wide path Windows opens.
std::filesystem::path path_in(int folder, const char* name) {
    const std::filesystem::path file = std::filesystem::u8path(name);
    if (folder == CURRENT_FOLDER) return file;
    return open_folders[static_cast<std::size_t>(folder)] / file;
}
} // namespace

Result<int> open_folder(const std::string& path) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::u8path(path);
    if (!std::filesystem::is_directory(folder, error)) return errno_fault(ENOTDIR);
    open_folders.push_back(folder);
    return static_cast<int>(open_folders.size() - 1);
}

void close_folder(int folder) {
    if (folder >= 0 && static_cast<std::size_t>(folder) < open_folders.size())
        open_folders[static_cast<std::size_t>(folder)].clear();
}

Fault write_new_file(int folder, const char* name, std::string_view bytes) {
    if (folder != CURRENT_FOLDER &&
        (folder < 0 || static_cast<std::size_t>(folder) >= open_folders.size() ||
         open_folders[static_cast<std::size_t>(folder)].empty()))
        return errno_fault(ENOTDIR);
    const std::filesystem::path file = path_in(folder, name);
    const int fd = ::_wopen(file.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                            _S_IREAD | _S_IWRITE);
    if (fd < 0) return errno_fault(errno);
    int fault = 0;
    for (std::size_t written = 0; written < bytes.size() && fault == 0;) {
        const int n =
            ::_write(fd, bytes.data() + written, static_cast<unsigned>(bytes.size() - written));
        if (n <= 0) fault = n < 0 ? errno : ENOSPC;
        if (n > 0) written += static_cast<std::size_t>(n);
    }
    if (::_close(fd) != 0 && fault == 0) fault = errno;
    if (fault == 0) return {};
    ::_wunlink(file.c_str());
    return errno_fault(fault);
}

} // namespace trevlo
