// Keeping one file safe on a POSIX system (Linux, and the browser's file system):
// links, reading without blocking, the save.
#include "platform/file_keeping.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#ifndef __EMSCRIPTEN__
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <thread>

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

namespace {

bool take_lock(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// The name still stands for the file open as `fd` (nobody removed or replaced it meanwhile).
bool still_named(int fd, const fs::path& name) {
    struct stat open_file {
    }, named{};
    return ::fstat(fd, &open_file) == 0 && open_file.st_nlink > 0 &&
           ::lstat(name.c_str(), &named) == 0 && open_file.st_dev == named.st_dev &&
           open_file.st_ino == named.st_ino;
}

} // namespace

// A save holds a lock on its temporary from the moment it is made until it has been renamed:
// one we can lock is nobody's. A lock, unlike a process number, means the same in every PID
// namespace and on every machine sharing the folder.
bool remove_if_abandoned(const fs::path& temporary, long /*maker*/) {
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat status {};
    const bool abandoned = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && take_lock(fd) &&
                           still_named(fd, temporary);
    const bool removed = abandoned && ::unlink(temporary.c_str()) == 0;
    ::close(fd);
    return removed;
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

// A name beside the target that no other save, of this run or another, is using, locked
// until it is renamed or removed. Where another save's sweep got to the fresh file before
// the lock (it takes it for abandoned), the next name is tried.
int create_temporary_beside(const fs::path& target, mode_t mode, fs::path& temporary) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target;
        temporary += temporary_suffix(::getpid(), ++counter);
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST && errno != EINTR) return fd;
        if (fd < 0) continue;
        if (take_lock(fd) && still_named(fd, temporary)) return fd;
        ::close(fd);
    }
    errno = EEXIST;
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

constexpr std::size_t MOST_TABLE = 1 << 16; // a save is a few hundred bytes

// The whole copy, on the disk before the file is touched, under a first line that names the
// table it replaces (copy_header). A copy left by a save that was cut off, or planted, is
// removed first: ours is always made afresh, never through a link. It has the file's group,
// and is readable by it where the file is, so that another player of a shared table can take
// it back.
Result<int> write_copy(const fs::path& target, const struct stat& old_file, std::string_view text) {
    const fs::path copy = copy_beside(target);
    if (::unlink(copy.c_str()) != 0 && errno != ENOENT) return errno_fault(errno);
    std::string old_text;
    const std::string header = read_small(target, MOST_TABLE, old_text)
                                   ? copy_header(old_text)
                                   : copy_header_of_an_unread_table();
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) return errno_fault(errno);
    // Locked while the save runs: a start meanwhile leaves it alone.
    take_lock(fd);
    if (::fchown(fd, static_cast<uid_t>(-1), old_file.st_gid) == 0)
        ::fchmod(fd, S_IRUSR | S_IWUSR | (old_file.st_mode & S_IRGRP));
    Fault fault = write_all(fd, header);
    if (!fault) fault = write_all(fd, text);
    if (!fault && ::fsync(fd) != 0) fault = errno_fault(errno);
    if (fault) {
        ::unlink(copy.c_str());
        ::close(fd);
        return fault;
    }
    sync_folder(copy);
    return fd;
}

// At every moment one whole table is on the disk: the old file until the copy is whole, then
// the copy until the file is whole again.
Fault save_in_place(std::string_view text, const fs::path& target, const struct stat& old_file) {
    const fs::path copy = copy_beside(target);
    const Result<int> made = write_copy(target, old_file, text);
    if (!made.ok()) return made.fault();
    Fault fault = overwrite_file(target, old_file, text);
    if (!fault) ::unlink(copy.c_str());
    ::close(made.value());
    if (fault)
        return fault.told_as(fault.words() + "; the new table is kept whole in " +
                             copy.filename().string());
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

// The old file's extended attributes onto the new one: among them its access list
// (system.posix_acl_access), which the mode alone would lose, widening the group bits to the
// list's mask. False where one cannot be read or given; a file system without them has none
// to give.
bool give_extended_attributes(int fd, const fs::path& target) {
#ifdef __EMSCRIPTEN__
    // The browser's file system keeps no extended attributes.
    (void)fd;
    (void)target;
    return true;
#else
    const ssize_t length = ::llistxattr(target.c_str(), nullptr, 0);
    if (length < 0) return errno == ENOTSUP;
    if (length == 0) return true;
    std::string names(static_cast<std::size_t>(length), '\0');
    const ssize_t listed = ::llistxattr(target.c_str(), names.data(), names.size());
    if (listed < 0) return false;
    names.resize(static_cast<std::size_t>(listed));
    std::string value;
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const char* name = names.c_str() + at;
        const ssize_t size = ::lgetxattr(target.c_str(), name, nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::lgetxattr(target.c_str(), name, value.data(), value.size());
        if (got < 0 || ::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(got), 0) != 0)
            return false;
    }
    return true;
#endif
}

// Whoever made the copy could have written the file itself: we did, or the file's owner, or
// root, or a member of the file's group where that group may write it (only a member can
// give the copy that group). Nobody else can plant a table into the file through it.
bool copy_is_trusted(const struct stat& copy, const struct stat& target) {
    if (!S_ISREG(copy.st_mode)) return false;
    if (copy.st_uid == ::geteuid() || copy.st_uid == target.st_uid || copy.st_uid == 0) return true;
    return (target.st_mode & S_IWGRP) != 0 && copy.st_gid == target.st_gid;
}

// A copy beside the file once a save has made the file whole and newer: the copy is of an
// older save, cut off after its rewrite or since overtaken, and goes (where we may remove
// it). One a save is writing now is locked, and stays.
void remove_stale_copy(const fs::path& target) {
    const fs::path copy = copy_beside(target);
    const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && take_lock(fd) &&
        still_named(fd, copy) && ::unlink(copy.c_str()) == 0)
        sync_folder(copy);
    ::close(fd);
}

} // namespace

void take_copy_if_torn(const fs::path& target, bool (*whole)(std::string_view)) {
    const fs::path copy = copy_beside(target);
    struct stat copy_status {
    }, target_status{};
    if (::lstat(copy.c_str(), &copy_status) != 0 || ::stat(target.c_str(), &target_status) != 0 ||
        !S_ISREG(target_status.st_mode) || !copy_is_trusted(copy_status, target_status))
        return;
    const int lock = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (lock < 0) return;
    std::string copied, current;
    const bool ours = take_lock(lock) && still_named(lock, copy);
    if (!ours || !read_small(copy, MOST_TABLE, copied)) {
        ::close(lock);
        return; // a save is writing it now, or it cannot be read
    }
    const bool readable = read_small(target, MOST_TABLE, current);
    if (copy_wins(copied, readable ? &current : nullptr, whole)) {
        if (overwrite_file(target, target_status, copy_table(copied))) {
            ::close(lock);
            return;
        }
    }
    ::unlink(copy.c_str());
    ::close(lock);
    sync_folder(target);
}

namespace {

// What a new file must have of the old one it replaces.
enum class Keep {
    everything,  // its owner, group and extended attributes, or it is not renamed over it;
                 // and the new file is on the disk before it takes the name
    what_we_can, // a file of the program's own: what cannot be given is lost, and the
                 // program ends without waiting for the disk (a window.conf lost to a power
                 // cut gives the default window)
};

// The save by a new file renamed over the old one; false in `renamed` where the new file
// cannot have what the old one has (its owner and group, its access list), so that only a
// save in place keeps it.
Fault save_by_rename(std::string_view text, const fs::path& target, bool replacing,
                     const struct stat& old_file, Keep keep, bool& renamed) {
    renamed = false;
    // A new file gets the permissions a plain create would give it (0666 less the umask); a
    // temporary is readable by no one the old file is not readable by.
    const mode_t create_mode =
        replacing ? S_IRUSR | S_IWUSR | (old_file.st_mode & (S_IRGRP | S_IROTH)) : 0666;
    fs::path temporary;
    const int fd = create_temporary_beside(target, create_mode, temporary);
    if (fd < 0) return errno_fault(errno);
    if (replacing && !give_owner_and_group(fd, old_file) && keep == Keep::everything) {
        ::unlink(temporary.c_str());
        ::close(fd);
        return {};
    }
    Fault fault = write_all(fd, text);
    // After the owner: a change of owner clears the set-user and set-group bits.
    if (!fault && replacing && ::fchmod(fd, old_file.st_mode & 07777) != 0)
        fault = errno_fault(errno);
    if (!fault && replacing && !give_extended_attributes(fd, target) && keep == Keep::everything) {
        ::unlink(temporary.c_str());
        ::close(fd);
        return {};
    }
    if (!fault && keep == Keep::everything && ::fsync(fd) != 0) fault = errno_fault(errno);
    // Renamed while still open, and so locked: no sweep takes it for abandoned meanwhile.
    if (!fault && ::rename(temporary.c_str(), target.c_str()) != 0) fault = errno_fault(errno);
    if (fault) ::unlink(temporary.c_str());
    if (::close(fd) != 0 && !fault) fault = errno_fault(errno);
    if (fault) return fault;
    renamed = true;
    if (keep == Keep::everything) sync_folder(target);
    return {};
}

} // namespace

// flock has no time limit of its own: the lock is tried again, ever less often, until the
// deadline. Only a lock held by another save is waited for; a folder that cannot be locked at
// all (a file system without flock) is said at once.
Fault SaveLock::take(const fs::path& table, std::chrono::milliseconds most) {
    if (held()) return {};
    fs::path target = table;
    if (resolve_links(target)) target = table; // a link not followed: the save says why
    int fd = -1;
    do {
        fd = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno_fault(errno);
    const auto deadline = std::chrono::steady_clock::now() + most;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return errno_fault(error);
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(2 * pause, std::chrono::milliseconds(20));
    }
    handle_ = fd;
    return {};
}

// Closing the folder's descriptor lets the lock go (so does the end of the process, however
// it ends: a save killed midway holds no folder).
SaveLock::~SaveLock() {
    if (held()) ::close(static_cast<int>(handle_));
}

Fault replace_file(std::string_view text, const fs::path& name, fs::path& target) {
    target = name;
    if (Fault fault = resolve_links(target)) return fault;
    bool replacing = false;
    struct stat old_file {};
    if (Fault fault = check_replaceable(target, replacing, old_file)) return fault;
    bool renamed = false;
    // A rename would split the file from its other names.
    if (!replacing || old_file.st_nlink == 1)
        if (Fault fault =
                save_by_rename(text, target, replacing, old_file, Keep::everything, renamed))
            return fault;
    if (!renamed)
        if (Fault fault = save_in_place(text, target, old_file)) return fault;
    remove_stale_copy(target);
    remove_stray_temporaries(target);
    return {};
}

Fault replace_own_file(std::string_view text, const fs::path& name) {
    struct stat entry {};
    if (::lstat(name.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode))
        return Fault(FaultKind::not_a_file);
    // Ours even where another user left it (a run through sudo): only the folder's
    // permission counts, as for any rename.
    const bool replacing = ::lstat(name.c_str(), &entry) == 0;
    bool renamed = false;
    if (Fault fault = save_by_rename(text, name, replacing, entry, Keep::what_we_can, renamed))
        return fault;
    remove_stray_temporaries(name);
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
