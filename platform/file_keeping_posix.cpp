// Keeping one file safe on a POSIX system (Linux, and the browser's file system):
// links, reading without blocking, the save.
#include "platform/file_keeping.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/temporary_names.h"

namespace trevlo {

namespace fs = std::filesystem;

// stderr takes every line here, even when nobody reads it.
bool lines_left_unsaid() {
    return false;
}

void show_unsaid_lines() {}

// "trevlo3: cannot save FILE: REASON", in one write so that it stays one line.
void say_cannot_save(const fs::path& file, const Fault& reason) noexcept {
    try {
        std::error_code error;
        fs::path shown = fs::absolute(file, error);
        if (error) shown = file;
        std::string line = "trevlo3: cannot save ";
        line.append(shown.native()).append(": ").append(reason.words()).append("\n");
        for (std::size_t done = 0; done < line.size();) {
            const ssize_t wrote = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return;
            done += static_cast<std::size_t>(wrote);
        }
    } catch (...) {
    }
}

void say_about_the_file(std::string_view line) noexcept {
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t wrote = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        done += static_cast<std::size_t>(wrote);
    }
}

// ---------------------------------------------------------------------------------------------
// Links.

namespace {

fs::path folder_of(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

constexpr int MOST_LINK_HOPS = 40; // as the kernel allows

// The kernel's rule for following a link (fs.protected_symlinks): in a folder anyone may
// write to and only owners may delete from (/tmp, say), a link is followed only by its owner
// or when it belongs to the folder's owner. Nobody can plant one there that turns our save
// on someone else's file. We keep the rule whether or not the kernel is set to keep it.
bool may_follow(const fs::path& link, const struct stat& link_status) {
    if (link_status.st_uid == ::geteuid()) return true;
    struct stat folder_status {};
    if (::stat(folder_of(link).c_str(), &folder_status) != 0) return false;
    const bool shared = (folder_status.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || folder_status.st_uid == link_status.st_uid;
}

} // namespace

Fault resolve_links(fs::path& path) {
    for (int hop = 0; hop < MOST_LINK_HOPS; ++hop) {
        struct stat entry {};
        if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return {};
        if (!may_follow(path, entry)) return Fault(FaultKind::link_not_followed);
        std::error_code error;
        const fs::path link = fs::read_symlink(path, error);
        if (error) return errno_fault(error.value()).told_as(error.message());
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return errno_fault(ELOOP);
}

namespace {

// The name with its links followed as an open would follow them; a link that leads nowhere
// gives the name it leads to, which an open for writing would create.
fs::path followed(fs::path path) {
    for (int hop = 0; hop < MOST_LINK_HOPS; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) break;
        const fs::path link = fs::read_symlink(path, error);
        if (error) break;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return path;
}

bool same_inode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool same_file(const fs::path& a, const fs::path& b) {
    struct stat status_a {};
    struct stat status_b {};
    const bool has_a = ::stat(a.c_str(), &status_a) == 0;
    const bool has_b = ::stat(b.c_str(), &status_b) == 0;
    if (has_a || has_b) return has_a && has_b && same_inode(status_a, status_b);
    const fs::path end_a = followed(a), end_b = followed(b);
    if (end_a.filename() != end_b.filename()) return false;
    struct stat folder_a {};
    struct stat folder_b {};
    return ::stat(folder_of(end_a).c_str(), &folder_a) == 0 &&
           ::stat(folder_of(end_b).c_str(), &folder_b) == 0 && same_inode(folder_a, folder_b);
}

// ---------------------------------------------------------------------------------------------
// Reading.

namespace {

// Opening a device may act on it (a tape rewinds, a terminal becomes ours): a name that is
// there and no regular file is not opened at all. A link is left to the open to refuse.
Fault open_for_reading(const fs::path& path, int no_follow, int& fd) {
    struct stat entry {};
    const int found = no_follow != 0 ? ::lstat(path.c_str(), &entry) : ::stat(path.c_str(), &entry);
    if (found == 0 && !S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode))
        return Fault(FaultKind::not_a_file);
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | no_follow);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno_fault(errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0) return errno_fault(errno);
    return S_ISREG(status.st_mode) ? Fault() : Fault(FaultKind::not_a_file);
}

} // namespace

Fault ReadingFile::open(const fs::path& path) {
    return open_for_reading(path, O_NOFOLLOW, fd);
}

Fault ReadingFile::open_following_links(const fs::path& path) {
    return open_for_reading(path, 0, fd);
}

long long ReadingFile::size() const {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? static_cast<long long>(status.st_size) : 0;
}

ReadingFile::~ReadingFile() {
    if (fd >= 0) ::close(fd);
}

Result<std::size_t> ReadingFile::read(char* into, std::size_t most) {
    for (;;) {
        const ssize_t got = ::read(fd, into, most);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno_fault(errno);
        return static_cast<std::size_t>(got);
    }
}

Fault ReadingFile::rewind() {
    return ::lseek(fd, 0, SEEK_SET) == 0 ? Fault() : errno_fault(errno);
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
        if (wrote < 0) return errno_fault(errno);
        if (wrote == 0) return errno_fault(ENOSPC);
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
    const int fd = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The old file, if there is one, may be replaced: it is a regular file and we may write it,
// as the plain open for writing of a simple save would need.
Fault check_replaceable(const fs::path& target, bool& replacing, struct stat& old_file) {
    replacing = ::stat(target.c_str(), &old_file) == 0;
    if (!replacing) return errno == ENOENT ? Fault() : errno_fault(errno);
    if (!S_ISREG(old_file.st_mode)) return Fault(FaultKind::not_a_file);
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno_fault(errno);
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Saving in place: the file keeps its inode, so its owner, group, mode and hard links.

namespace {

// The text over the file's old bytes from its start, cut to its length, on the disk.
Fault overwrite(int fd, std::string_view text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t wrote =
            ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return errno_fault(errno);
        if (wrote == 0) return errno_fault(ENOSPC);
        done += static_cast<std::size_t>(wrote);
    }
    if (::ftruncate(fd, static_cast<off_t>(text.size())) != 0) return errno_fault(errno);
    if (::fsync(fd) != 0) return errno_fault(errno);
    return {};
}

// Opens the very file `expected` is (a name swapped meanwhile is not written) for rewriting.
Fault overwrite_file(const fs::path& target, const struct stat& expected, std::string_view text) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return errno_fault(errno);
    struct stat status {};
    Fault fault;
    if (::fstat(fd, &status) != 0)
        fault = errno_fault(errno);
    else if (!S_ISREG(status.st_mode) || !same_inode(status, expected))
        fault = Fault(FaultKind::not_a_file);
    else
        fault = overwrite(fd, text);
    if (::close(fd) != 0 && !fault) fault = errno_fault(errno);
    return fault;
}

// The whole copy, on the disk before the file is touched. A copy left by a save that was cut
// off, or planted, is removed first: ours is always made afresh, never through a link.
Fault write_copy(const fs::path& copy, std::string_view text) {
    if (::unlink(copy.c_str()) != 0 && errno != ENOENT) return errno_fault(errno);
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) return errno_fault(errno);
    Fault fault = write_all(fd, text);
    if (!fault && ::fsync(fd) != 0) fault = errno_fault(errno);
    if (::close(fd) != 0 && !fault) fault = errno_fault(errno);
    if (fault) {
        ::unlink(copy.c_str());
        return fault;
    }
    sync_folder(copy);
    return {};
}

// At every moment one whole table is on the disk: the old file until the copy is whole, then
// the copy until the file is whole again.
Fault save_in_place(std::string_view text, const fs::path& target, const struct stat& old_file) {
    const fs::path copy = copy_beside(target);
    if (Fault fault = write_copy(copy, text)) return fault;
    if (Fault fault = overwrite_file(target, old_file, text))
        return fault.told_as(fault.words() + "; the new table is kept whole in " +
                             copy.filename().string());
    ::unlink(copy.c_str());
    sync_folder(target);
    return {};
}

// The new file gets the old one's owner and group; false where we may not give them (root
// may; an ordinary user keeps a group that is one of theirs, and an owner that is them).
bool give_owner_and_group(int fd, const struct stat& old_file) {
    struct stat fresh {};
    if (::fstat(fd, &fresh) != 0) return false;
    if (fresh.st_uid == old_file.st_uid && fresh.st_gid == old_file.st_gid) return true;
    return ::fchown(fd, old_file.st_uid, old_file.st_gid) == 0;
}

// The file as it is now, up to `most` bytes; false where it cannot be read or holds more.
bool read_small(const fs::path& path, std::size_t most, std::string& bytes) {
    ReadingFile file;
    if (file.open(path) || file.size() > static_cast<long long>(most)) return false;
    bytes.resize(most + 1);
    std::size_t got = 0;
    for (std::size_t piece = 1; piece > 0 && got <= most; got += piece) {
        const Result<std::size_t> read = file.read(bytes.data() + got, bytes.size() - got);
        if (!read.ok()) return false;
        piece = read.value();
    }
    bytes.resize(got);
    return got <= most;
}

// A copy is ours to take when it is a regular file of ours or of the file's owner: nobody
// else can plant a table into our file through it.
bool copy_is_ours(const struct stat& copy, const struct stat& target) {
    return S_ISREG(copy.st_mode) && (copy.st_uid == ::geteuid() || copy.st_uid == target.st_uid);
}

} // namespace

void take_copy_if_torn(const fs::path& target, bool (*whole)(std::string_view)) {
    constexpr std::size_t MOST = 1 << 16; // a save is a few hundred bytes
    const fs::path copy = copy_beside(target);
    struct stat copy_status {
    }, target_status{};
    if (::lstat(copy.c_str(), &copy_status) != 0 || ::stat(target.c_str(), &target_status) != 0 ||
        !S_ISREG(target_status.st_mode) || !copy_is_ours(copy_status, target_status))
        return;
    std::string copied, current;
    if (!read_small(copy, MOST, copied)) return;
    const bool torn = !(read_small(target, copied.size(), current) && current == copied);
    if (torn && whole(copied) && overwrite_file(target, target_status, copied)) return;
    ::unlink(copy.c_str());
    sync_folder(target);
}

Fault replace_file(std::string_view text, const fs::path& name, fs::path& target) {
    target = name;
    if (Fault fault = resolve_links(target)) return fault;
    bool replacing = false;
    struct stat old_file {};
    if (Fault fault = check_replaceable(target, replacing, old_file)) return fault;
    // A rename would split the file from its other names.
    if (replacing && old_file.st_nlink > 1) return save_in_place(text, target, old_file);

    // A new file gets the permissions a plain create would give it (0666 less the umask).
    const mode_t create_mode = replacing ? S_IRUSR | S_IWUSR : 0666;
    fs::path temporary;
    const int fd = create_temporary_beside(target, create_mode, temporary);
    if (fd < 0) return errno_fault(errno);
    if (replacing && !give_owner_and_group(fd, old_file)) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return save_in_place(text, target, old_file);
    }
    Fault fault = write_all(fd, text);
    // After the owner: a change of owner clears the set-user and set-group bits.
    if (!fault && replacing && ::fchmod(fd, old_file.st_mode & 07777) != 0)
        fault = errno_fault(errno);
    if (!fault && ::fsync(fd) != 0) fault = errno_fault(errno);
    if (::close(fd) != 0 && !fault) fault = errno_fault(errno);
    if (!fault && ::rename(temporary.c_str(), target.c_str()) != 0) fault = errno_fault(errno);
    if (fault) {
        ::unlink(temporary.c_str());
        return fault;
    }
    sync_folder(target);
    remove_stray_temporaries(target);
    return {};
}

// ---------------------------------------------------------------------------------------------
// Writing an output.

Fault why_not_an_output(const fs::path& name, const fs::path& table) {
    if (!table.empty() && same_file(name, table)) return Fault(FaultKind::is_the_table);
    struct stat status {};
    if (::stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        return Fault(FaultKind::not_a_file);
    return {};
}

// Nothing is emptied before the file open is known to be a regular file other than `table`:
// a table that a link planted meanwhile leads to loses nothing.
Fault WritingFile::open(const fs::path& name, const fs::path& table) {
    if (Fault fault = why_not_an_output(name, table)) return fault;
    do {
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) return errno == ENXIO ? Fault(FaultKind::not_a_file) : errno_fault(errno);
    struct stat status {
    }, table_status{};
    Fault fault;
    if (::fstat(fd_, &status) != 0)
        fault = errno_fault(errno);
    else if (!S_ISREG(status.st_mode))
        fault = Fault(FaultKind::not_a_file);
    else if (!table.empty() && ::stat(table.c_str(), &table_status) == 0 &&
             same_inode(status, table_status))
        fault = Fault(FaultKind::is_the_table);
    else if (::ftruncate(fd_, 0) != 0)
        fault = errno_fault(errno);
    pending_.reserve(2 * PIECE); // nothing is allocated while the game runs
    if (fault) {
        ::close(fd_);
        fd_ = -1;
    }
    return fault;
}

WritingFile::~WritingFile() {
    if (fd_ >= 0) ::close(fd_);
}

void WritingFile::flush() {
    if (fd_ >= 0 && !fault_) fault_ = write_all(fd_, pending_);
    pending_.clear();
}

Fault WritingFile::finish() {
    if (fd_ < 0) return fault_;
    flush();
    if (::close(fd_) != 0 && !fault_) fault_ = errno_fault(errno);
    fd_ = -1;
    return fault_;
}

void ignore_file_size_signal() {
    ::signal(SIGXFSZ, SIG_IGN);
}

} // namespace trevlo
