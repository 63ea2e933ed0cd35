// Keeping one file safe on a POSIX system (Linux, and the browser's file system):
// links, reading without blocking, the save.
#include "platform/file_keeping.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/temporary_names.h"

namespace trevlo {

namespace fs = std::filesystem;

Fault fault_of(int error) {
    return std::strerror(error);
}

// "trevlo3: cannot save FILE: REASON", in one write so that it stays one line.
void say_cannot_save(const fs::path& file, std::string_view reason) noexcept {
    try {
        std::error_code error;
        fs::path shown = fs::absolute(file, error);
        if (error) shown = file;
        std::string line = "trevlo3: cannot save ";
        line.append(shown.native()).append(": ").append(reason).append("\n");
        for (std::size_t done = 0; done < line.size();) {
            const ssize_t wrote = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return;
            done += static_cast<std::size_t>(wrote);
        }
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------------
// Links.

namespace {

constexpr int MOST_LINK_HOPS = 40; // as the kernel allows

// The kernel's rule for following a link (fs.protected_symlinks): in a folder anyone may
// write to and only owners may delete from (/tmp, say), a link is followed only by its owner
// or when it belongs to the folder's owner. Nobody can plant one there that turns our save
// on someone else's file. We keep the rule whether or not the kernel is set to keep it.
bool may_follow(const fs::path& link, const struct stat& link_status) {
    if (link_status.st_uid == ::geteuid()) return true;
    const fs::path folder = link.has_parent_path() ? link.parent_path() : fs::path(".");
    struct stat folder_status {};
    if (::stat(folder.c_str(), &folder_status) != 0) return false;
    const bool shared = (folder_status.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || folder_status.st_uid == link_status.st_uid;
}

constexpr std::string_view LINK_NOT_FOLLOWED =
    "it is a link made by another user in a shared folder, and such links are not followed";

} // namespace

Fault resolve_links(fs::path& path) {
    for (int hop = 0; hop < MOST_LINK_HOPS; ++hop) {
        struct stat entry {};
        if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return {};
        if (!may_follow(path, entry)) return Fault(LINK_NOT_FOLLOWED);
        std::error_code error;
        const fs::path link = fs::read_symlink(path, error);
        if (error) return error.message();
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return fault_of(ELOOP);
}

// ---------------------------------------------------------------------------------------------
// Reading.

int ReadingFile::open(const fs::path& path) {
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    struct stat status {};
    if (::fstat(fd, &status) != 0) return errno;
    return S_ISREG(status.st_mode) ? 0 : -1;
}

ReadingFile::~ReadingFile() {
    if (fd >= 0) ::close(fd);
}

long ReadingFile::read(char* into, std::size_t most) {
    for (;;) {
        const ssize_t got = ::read(fd, into, most);
        if (got < 0 && errno == EINTR) continue;
        return got < 0 ? -errno : static_cast<long>(got);
    }
}

int ReadingFile::rewind() {
    return ::lseek(fd, 0, SEEK_SET) == 0 ? 0 : errno;
}

// ---------------------------------------------------------------------------------------------
// Saving.

bool process_has_ended(long process) {
    if (process <= 0 || process > std::numeric_limits<pid_t>::max()) return false;
    const auto pid = static_cast<pid_t>(process);
    return pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH);
}

namespace {

// A write that runs into the file size limit fails with EFBIG (the SDL host ignores
// SIGXFSZ), a full disk with ENOSPC: either is the fault of the save.
Fault write_all(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return fault_of(errno);
        if (wrote == 0) return fault_of(ENOSPC);
        done += static_cast<std::size_t>(wrote);
    }
    return {};
}

// A name beside the target that no other save, of this run or another, is using.
int create_temporary_beside(const fs::path& target, mode_t mode, fs::path& temporary) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target;
        temporary += temporary_suffix(::getpid(), ++counter);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || (errno != EEXIST && errno != EINTR)) return fd;
    }
    return -1;
}

void sync_folder(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The old file, if there is one, may be replaced: it is a regular file and we may write it,
// as the plain open for writing of a simple save would need.
Fault check_replaceable(const fs::path& target, bool& replacing, struct stat& old_file) {
    replacing = ::stat(target.c_str(), &old_file) == 0;
    if (!replacing) return errno == ENOENT ? Fault() : fault_of(errno);
    if (!S_ISREG(old_file.st_mode)) return Fault(NOT_A_FILE);
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return fault_of(errno);
    return {};
}

} // namespace

Fault replace_file(std::string_view text, const fs::path& name, fs::path& target) {
    target = name;
    if (Fault fault = resolve_links(target); !fault.empty()) return fault;
    bool replacing = false;
    struct stat old_file {};
    if (Fault fault = check_replaceable(target, replacing, old_file); !fault.empty()) return fault;

    // A new file gets the permissions a plain create would give it (0666 less the umask).
    const mode_t create_mode = replacing ? S_IRUSR | S_IWUSR : 0666;
    fs::path temporary;
    const int fd = create_temporary_beside(target, create_mode, temporary);
    if (fd < 0) return fault_of(errno);
    Fault fault = write_all(fd, text);
    if (fault.empty() && replacing && ::fchmod(fd, old_file.st_mode & 07777) != 0)
        fault = fault_of(errno);
    if (fault.empty() && ::fsync(fd) != 0) fault = fault_of(errno);
    if (::close(fd) != 0 && fault.empty()) fault = fault_of(errno);
    if (fault.empty() && ::rename(temporary.c_str(), target.c_str()) != 0) fault = fault_of(errno);
    if (!fault.empty()) {
        ::unlink(temporary.c_str());
        return fault;
    }
    sync_folder(target);
    remove_stray_temporaries(target);
    return {};
}

} // namespace trevlo
