// Preloaded into the game by the fault tests (LD_PRELOAD): opening trevlo3.txt for reading
// fails, or reading it fails part-way or crawls, as the environment asks:
//   TREVLO3_FAULT_OPEN=N             the open fails with errno N (13 EACCES, 24 EMFILE, ...)
//   TREVLO3_FAULT_READ_EIO_AFTER=N   reads fail with EIO once N bytes have been read
//   TREVLO3_FAULT_READ_SLOW_US=N     each read waits N microseconds and gives at most 4 KB
// or a save in place is killed (SIGKILL) as it rewrites the file, as a power cut would cut it:
//   TREVLO3_FAULT_KILL_REWRITE=before  before a byte of the file is written (its copy is whole)
//   TREVLO3_FAULT_KILL_REWRITE=half    after the first half of the new table is written
// Everything else passes straight through.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr int MOST_FDS = 4096;
bool watched[MOST_FDS];
bool rewritten[MOST_FDS]; // trevlo3.txt itself, opened for writing in place
long long delivered[MOST_FDS];

// An unset or empty variable gives the fallback; text without leading digits gives 0, as strtol
// does. The environment is looked up anew at each call.
long setting(const char* name, long otherwise) {
    const char* value = ::getenv(name);
    return value != nullptr && *value != '\0' ? ::strtol(value, nullptr, 10) : otherwise;
}

// Only the last path component counts: "game/trevlo3.txt" matches, a link under another name does
// not. An open for writing, or for both reading and writing, is left alone.
bool is_settings_file_for_reading(const char* path, int flags) {
    if (path == nullptr || (flags & O_ACCMODE) != O_RDONLY) return false;
    const char* slash = ::strrchr(path, '/');
    return ::strcmp(slash != nullptr ? slash + 1 : path, "trevlo3.txt") == 0;
}

bool is_settings_file_rewritten(const char* path, int flags) {
    if (path == nullptr || (flags & O_ACCMODE) != O_WRONLY || (flags & O_CREAT) != 0) return false;
    const char* slash = ::strrchr(path, '/');
    return ::strcmp(slash != nullptr ? slash + 1 : path, "trevlo3.txt") == 0;
}

// RTLD_NEXT looks past this library, so the result is the next definition in load order. A direct
// call by name would come back into the shim and recurse.
template <class Function> Function real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// An open of the file for reading either fails as asked or is watched from then on.
template <class Open> int shim_open(const char* path, int flags, Open&& open) {
    const bool ours = is_settings_file_for_reading(path, flags);
    const long refusal = setting("TREVLO3_FAULT_OPEN", 0);
    if (ours && refusal != 0) {
        errno = static_cast<int>(refusal);
        return -1;
    }
    const int fd = open();
    if (fd >= 0 && fd < MOST_FDS) {
        watched[fd] = ours;
        rewritten[fd] = is_settings_file_rewritten(path, flags);
        delivered[fd] = 0;
    }
    return fd;
}

mode_t mode_argument(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

using ReadFunction = ssize_t (*)(int, void*, size_t);

ssize_t shim_read(int fd, void* buffer, size_t count) {
    static const auto read = real<ReadFunction>("read");
    if (fd < 0 || fd >= MOST_FDS || !watched[fd]) return read(fd, buffer, count);
    const long slow_us = setting("TREVLO3_FAULT_READ_SLOW_US", 0);
    if (slow_us > 0) {
        ::usleep(static_cast<useconds_t>(slow_us));
        count = std::min<size_t>(count, 4096);
    }
    // The fallback is -1 because 0 is a real setting: the very first read then fails.
    const long fail_after = setting("TREVLO3_FAULT_READ_EIO_AFTER", -1);
    if (fail_after >= 0) {
        if (delivered[fd] >= fail_after) {
            errno = EIO;
            return -1;
        }
        // Shortens the read that would cross the limit. With N = 100, a first read of 4096 asks
        // for 100 bytes; once those have arrived, the next call fails with EIO.
        count = std::min<size_t>(count, static_cast<size_t>(fail_after - delivered[fd]));
    }
    const ssize_t got = read(fd, buffer, count);
    // End of file and errors leave the count as it is, so a file shorter than N ends normally.
    if (got > 0) delivered[fd] += got;
    return got;
}

using PwriteFunction = ssize_t (*)(int, const void*, size_t, off_t);

ssize_t shim_pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    static const auto pwrite = real<PwriteFunction>("pwrite64");
    const char* kill = ::getenv("TREVLO3_FAULT_KILL_REWRITE");
    if (fd < 0 || fd >= MOST_FDS || !rewritten[fd] || kill == nullptr)
        return pwrite(fd, buffer, count, offset);
    if (::strcmp(kill, "half") == 0) pwrite(fd, buffer, count / 2, offset);
    ::kill(::getpid(), SIGKILL);
    return -1;
}

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    static const auto next = real<OpenFunction>("open");
    return shim_open(path, flags, [&] { return next(path, flags, mode); });
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    static const auto next = real<OpenFunction>("open64");
    return shim_open(path, flags, [&] { return next(path, flags, mode); });
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    static const auto next = real<OpenAtFunction>("openat");
    return shim_open(path, flags, [&] { return next(folder, path, flags, mode); });
}

// glibc's fortified headers call this in place of open when no mode is given; without it such
// builds would slip past the shim.
int __open_2(const char* path, int flags) {
    static const auto next = real<OpenFunction>("open");
    return shim_open(path, flags, [&] { return next(path, flags); });
}

int __open64_2(const char* path, int flags) {
    static const auto next = real<OpenFunction>("open64");
    return shim_open(path, flags, [&] { return next(path, flags); });
}

ssize_t read(int fd, void* buffer, size_t count) {
    return shim_read(fd, buffer, count);
}

ssize_t __read_chk(int fd, void* buffer, size_t count, size_t) {
    return shim_read(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    return shim_pwrite(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
    return shim_pwrite(fd, buffer, count, offset);
}

int close(int fd) {
    static const auto next = real<int (*)(int)>("close");
    if (fd >= 0 && fd < MOST_FDS) watched[fd] = false, rewritten[fd] = false;
    return next(fd);
}

} // extern "C"
