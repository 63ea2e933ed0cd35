// Keeping one file safe on Windows: links, reading, the save. Windows has no folders where
// anyone may plant a link for someone else (making a symbolic link takes an administrator
// or the developer mode), so its links are followed as far as they go; other reparse points
// (junctions, a server's own kinds) are never taken for the file.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file_keeping.h"
#include "platform/temporary_names.h"

namespace trevlo {

namespace fs = std::filesystem;

namespace {

// The errno value the game's own words are chosen by, for a Windows error.
int errno_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    default:
        return EIO;
    }
}

std::string utf8_of(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                          nullptr, nullptr);
    return text;
}

// The system's words for a Windows error, without the full stop, as strerror gives them.
Fault windows_fault(DWORD error) {
    const FaultKind kind =
        error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FaultKind::missing
        : error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS  ? FaultKind::name_taken
                                                                       : FaultKind::system_error;
    wchar_t* words = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
    std::string said = length > 0 ? utf8_of({words, length}) : "";
    if (words != nullptr) ::LocalFree(words);
    while (!said.empty() && (std::strchr(" .\r\n", said.back()) != nullptr)) said.pop_back();
    if (said.empty()) said = "Windows error " + std::to_string(error);
    return Fault::of_system(kind, static_cast<int>(error), std::move(said));
}

// A save that cannot happen is said on stderr where there is one (a console, a pipe, a
// file); a windowed game started without a console says it in a message box once the
// window is gone: the window's host shows it as it ends, an end of the program's own at exit.
std::string unsaid_lines;

void show_unsaid_lines_at_exit() {
    show_unsaid_lines();
}

void say_later(const std::string& line) {
    if (unsaid_lines.empty()) {
        std::atexit(show_unsaid_lines_at_exit);
    }
    unsaid_lines += line;
}

bool write_all_to(int fd, const std::string& line) {
    for (std::size_t done = 0; done < line.size();) {
        const int wrote =
            ::_write(fd, line.data() + done, static_cast<unsigned>(line.size() - done));
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

void say_on_stderr(const std::string& line) {
    const intptr_t handle = ::_get_osfhandle(2);
    const bool has_stderr = handle != -1 && handle != -2 &&
                            ::GetFileType(reinterpret_cast<HANDLE>(handle)) != FILE_TYPE_UNKNOWN;
    if (!has_stderr || !write_all_to(2, line)) say_later(line);
}

// The reparse tag of a name that is a reparse point, or 0.
DWORD reparse_tag(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return 0;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    ::FindClose(search);
    return found.dwReserved0;
}

} // namespace

bool lines_left_unsaid() {
    return !unsaid_lines.empty();
}

void show_unsaid_lines() {
    if (unsaid_lines.empty()) return;
    const std::string lines = std::move(unsaid_lines);
    unsaid_lines.clear();
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), text.data(),
                          size);
    // On top of whatever else is open: the game's own window is gone by now.
    ::MessageBoxW(nullptr, text.c_str(), L"Trevlo 3", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

// "trevlo3: cannot save FILE: REASON", in one write so that it stays one line; the name as
// UTF-8, as the console of a program in UTF-8 shows it.
void say_cannot_save(const fs::path& file, const Fault& reason) noexcept {
    try {
        std::error_code error;
        fs::path shown = fs::absolute(file, error);
        if (error) shown = file;
        const std::u8string name = shown.u8string();
        std::string line = "trevlo3: cannot save ";
        line.append(name.begin(), name.end()).append(": ").append(reason.words()).append("\n");
        say_on_stderr(line);
    } catch (...) {
    }
}

void say_about_the_file(std::string_view line) noexcept {
    try {
        say_on_stderr(std::string(line));
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------------
// Links.

namespace {
constexpr int MOST_LINK_HOPS = 40; // as Linux allows (Windows itself 63)
// In the words a player of the game on Linux reads too.
constexpr std::string_view TOO_MANY_LINKS = "Too many levels of symbolic links";
} // namespace

Fault resolve_links(fs::path& path) {
    for (int hop = 0; hop < MOST_LINK_HOPS; ++hop) {
        if (reparse_tag(path) != IO_REPARSE_TAG_SYMLINK) return {};
        std::error_code error;
        const fs::path link = fs::read_symlink(path, error);
        if (error) return errno_fault(error.value()).told_as(error.message());
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return Fault(FaultKind::system_error, std::string(TOO_MANY_LINKS));
}

// ---------------------------------------------------------------------------------------------
// Reading.

namespace {

// Opens the name itself, a reparse point too, so one planted meanwhile is not followed;
// others may go on reading and writing it, and replace it.
HANDLE open_for_reading(const fs::path& path) {
    return ::CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool is_folder(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A file on a disk, and neither a folder nor a link or junction.
bool is_plain_file(HANDLE file) {
    if (::GetFileType(file) != FILE_TYPE_DISK) return false;
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &info, sizeof info))
        return false;
    if (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    return !(info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
           (info.ReparseTag != IO_REPARSE_TAG_SYMLINK &&
            info.ReparseTag != IO_REPARSE_TAG_MOUNT_POINT);
}

} // namespace

Fault ReadingFile::open(const fs::path& path) {
    const HANDLE file = open_for_reading(path);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A folder opens only for its own kind of access.
        if (error == ERROR_ACCESS_DENIED && is_folder(path)) return Fault(FaultKind::not_a_file);
        return errno_fault(errno_of(error));
    }
    fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(file);
        return errno_fault(EMFILE);
    }
    return is_plain_file(file) ? Fault() : Fault(FaultKind::not_a_file);
}

// Links are followed by Windows itself; what it reaches must still be a plain file.
Fault ReadingFile::open_following_links(const fs::path& path) {
    fs::path target = path;
    if (resolve_links(target)) return errno_fault(ELOOP);
    return open(target);
}

long long ReadingFile::size() const {
    const long long size = ::_filelengthi64(fd);
    return size < 0 ? 0 : size;
}

ReadingFile::~ReadingFile() {
    if (fd >= 0) ::_close(fd);
}

Result<std::size_t> ReadingFile::read(char* into, std::size_t most) {
    const int got = ::_read(fd, into, static_cast<unsigned>(most < INT_MAX ? most : INT_MAX));
    if (got < 0) return errno_fault(errno);
    return static_cast<std::size_t>(got);
}

Fault ReadingFile::rewind() {
    return ::_lseeki64(fd, 0, SEEK_SET) == 0 ? Fault() : errno_fault(errno);
}

// ---------------------------------------------------------------------------------------------
// Saving.

namespace {

bool process_has_ended(long process) {
    if (process <= 0 || process > LONG_MAX) return false;
    if (static_cast<DWORD>(process) == ::GetCurrentProcessId()) return true;
    const HANDLE other =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process));
    if (other == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER; // no such process
    DWORD status = 0;
    const bool ended = ::GetExitCodeProcess(other, &status) && status != STILL_ACTIVE;
    ::CloseHandle(other);
    return ended;
}

} // namespace

// A running save holds its temporary open, shared with nobody: one whose maker has ended is
// abandoned, and a file still open elsewhere is not removed anyway.
bool remove_if_abandoned(const fs::path& temporary, long maker) {
    std::error_code ignored;
    return process_has_ended(maker) && fs::remove(temporary, ignored);
}

namespace {

class FileHandle {
  public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { close(); }
    bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    bool close() {
        if (!is_open()) return true;
        const bool closed = ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

  private:
    HANDLE handle_;
};

// A full disk is the fault of the save, however it shows.
Fault write_all(HANDLE file, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD wrote = 0;
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 30));
        if (!::WriteFile(file, text.data() + done, part, &wrote, nullptr))
            return windows_fault(::GetLastError());
        if (wrote == 0) return windows_fault(ERROR_DISK_FULL);
        done += wrote;
    }
    return {};
}

// A name beside the target that no other save, of this run or another, is using; no other
// program may open it while we write.
HANDLE create_temporary_beside(const fs::path& target, fs::path& temporary) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target;
        temporary += temporary_suffix(static_cast<long>(::GetCurrentProcessId()), ++counter);
        const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

// What of the old file's attributes the new one carries over.
constexpr DWORD CARRIED_ATTRIBUTES =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The old file, if there is one, may be replaced: a file we may write (not read-only, not a
// folder), as the plain open for writing of a simple save would need.
Fault check_replaceable(const fs::path& target, bool& replacing, DWORD& attributes) {
    attributes = ::GetFileAttributesW(target.c_str());
    replacing = attributes != INVALID_FILE_ATTRIBUTES;
    if (!replacing) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? Fault() : windows_fault(error);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Fault(FaultKind::not_a_file);
    if (attributes & FILE_ATTRIBUTE_READONLY) return windows_fault(ERROR_ACCESS_DENIED);
    return {};
}

// The text in the temporary file, on the disk, before it takes the target's name.
Fault write_temporary(std::string_view text, const fs::path& target, DWORD attributes,
                      fs::path& temporary) {
    FileHandle file(create_temporary_beside(target, temporary));
    if (!file.is_open()) {
        temporary.clear();
        return windows_fault(::GetLastError());
    }
    Fault fault = write_all(file.get(), text);
    if (!fault && !::FlushFileBuffers(file.get())) fault = windows_fault(::GetLastError());
    if (!file.close() && !fault) fault = windows_fault(::GetLastError());
    if (!fault && (attributes & CARRIED_ATTRIBUTES) &&
        !::SetFileAttributesW(temporary.c_str(), attributes & CARRIED_ATTRIBUTES))
        fault = windows_fault(::GetLastError());
    return fault;
}

} // namespace

namespace {

// The text over the file `target`, whose links are resolved already.
Fault replace_resolved(std::string_view text, const fs::path& target) {
    bool replacing = false;
    DWORD attributes = 0;
    if (Fault fault = check_replaceable(target, replacing, attributes)) return fault;

    fs::path temporary;
    Fault fault = write_temporary(text, target, replacing ? attributes : 0, temporary);
    // The name changes over in one step that reaches the disk before it returns: a reader
    // sees the old file or the new one, and a power cut leaves one of them.
    if (!fault && !::MoveFileExW(temporary.c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        fault = windows_fault(::GetLastError());
    if (fault) {
        if (!temporary.empty()) ::DeleteFileW(temporary.c_str());
        return fault;
    }
    remove_stray_temporaries(target);
    return {};
}

} // namespace

namespace {

// The folder as the system knows it, whatever path leads to it (a drive letter, a share, a
// link): its volume's serial number and its file index; false where it cannot be opened.
bool folder_identity(const fs::path& folder, BY_HANDLE_FILE_INFORMATION& identity) {
    FileHandle handle(::CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return handle.is_open() && ::GetFileInformationByHandle(handle.get(), &identity);
}

} // namespace

// Windows locks no folder: the lock is a mutex named after the folder's identity, which every
// game of this session that saves into the folder opens. A game that ends while holding it
// leaves it abandoned, and the next save takes it at once.
Fault SaveLock::take(const fs::path& table, std::chrono::milliseconds most) {
    if (held()) return {};
    fs::path target = table;
    if (resolve_links(target)) target = table; // a link not followed: the save says why
    BY_HANDLE_FILE_INFORMATION identity{};
    if (!folder_identity(target.has_parent_path() ? target.parent_path() : fs::path("."), identity))
        return windows_fault(::GetLastError());
    wchar_t name[64];
    std::swprintf(name, sizeof name / sizeof name[0], L"Local\\trevlo3-save-%08lx-%08lx%08lx",
                  identity.dwVolumeSerialNumber, identity.nFileIndexHigh, identity.nFileIndexLow);
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name);
    if (mutex == nullptr) return windows_fault(::GetLastError());
    const DWORD waited = ::WaitForSingleObject(mutex, static_cast<DWORD>(most.count()));
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        const DWORD error = waited == WAIT_TIMEOUT ? ERROR_TIMEOUT : ::GetLastError();
        ::CloseHandle(mutex);
        return windows_fault(error);
    }
    handle_ = reinterpret_cast<std::intptr_t>(mutex);
    return {};
}

SaveLock::~SaveLock() {
    if (!held()) return;
    const HANDLE mutex = reinterpret_cast<HANDLE>(handle_);
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
}

Fault replace_file(std::string_view text, const fs::path& name, fs::path& target) {
    target = name;
    if (Fault fault = resolve_links(target)) return fault;
    return replace_resolved(text, target);
}

// A link (a symbolic link, a junction) of that name is never written through: it stays.
Fault replace_own_file(std::string_view text, const fs::path& name) {
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes &
         (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return Fault(FaultKind::not_a_file);
    return replace_resolved(text, name);
}

// ---------------------------------------------------------------------------------------------
// The one file, by any name.

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code error;
    const bool has_a = fs::exists(a, error), has_b = fs::exists(b, error);
    if (has_a || has_b) return has_a && has_b && fs::equivalent(a, b, error);
    // Neither is there yet: the same name in the same folder (Windows' names know no case).
    const fs::path end_a = fs::weakly_canonical(fs::absolute(a, error), error);
    const fs::path end_b = fs::weakly_canonical(fs::absolute(b, error), error);
    return ::CompareStringOrdinal(end_a.c_str(), -1, end_b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The Windows save never writes in place (MoveFileExW keeps what the file's folder gives
// it), so there is never a copy of ours beside the file to take back.
void take_copy_if_torn(const fs::path&, bool (*)(std::string_view)) {}

// ---------------------------------------------------------------------------------------------
// Writing an output.

Fault why_not_an_output(const fs::path& name, const fs::path& table) {
    if (!table.empty() && same_file(name, table)) return Fault(FaultKind::is_the_table);
    std::error_code error;
    const fs::file_status status = fs::status(name, error);
    if (fs::exists(status) && !fs::is_regular_file(status)) return Fault(FaultKind::not_a_file);
    return {};
}

// Nothing is emptied before the file is known to be a plain file other than `table`.
Fault WritingFile::open(const fs::path& name, const fs::path& table) {
    if (Fault fault = why_not_an_output(name, table)) return fault;
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return windows_fault(::GetLastError());
    Fault fault;
    if (!is_plain_file(file))
        fault = Fault(FaultKind::not_a_file);
    else if (!::SetEndOfFile(file))
        fault = windows_fault(::GetLastError());
    if (fault) {
        ::CloseHandle(file);
        return fault;
    }
    fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd_ < 0) {
        ::CloseHandle(file);
        return errno_fault(EMFILE);
    }
    pending_.reserve(2 * PIECE); // nothing is allocated while the game runs
    return {};
}

WritingFile::~WritingFile() {
    if (fd_ >= 0) ::_close(fd_);
}

void WritingFile::flush() {
    if (fd_ >= 0 && !fault_)
        fault_ = write_all(reinterpret_cast<HANDLE>(::_get_osfhandle(fd_)), pending_);
    pending_.clear();
}

Fault WritingFile::finish() {
    if (fd_ < 0) return fault_;
    flush();
    if (::_close(fd_) != 0 && !fault_) fault_ = errno_fault(errno);
    fd_ = -1;
    return fault_;
}

// Windows has no file size signal: a write beyond a quota fails as any write does.
void ignore_file_size_signal() {}

} // namespace trevlo
