// The settings and high-score file "trevlo3.txt": its text, its reading and its safe saving.
#include "shell/settings_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "platform/system.h"
#include "world/world.h"

namespace trevlo {
namespace {

namespace fs = std::filesystem;

constexpr char CR = 13, LF = 10, BLANK = ' ', COMMA = ',';

// ---------------------------------------------------------------------------------------------
// The defaults: what a first start, or a file that cannot be read, gives the player.

constexpr std::string_view DEFAULT_NAME = "'Qorvu!!!";
constexpr int16 default_score(int entry) {
    return static_cast<int16>(32 - entry);
}

// The five numbers of line 33, in the order the file keeps them.
struct Settings {
    int16 cheat;
    int16 qon;
    int16 shakeon;
    int32 slow;
    int16 windowon;
};
// Cheat mode off, particles on, camera shake on, one frame delay step, lit windows on.
constexpr Settings DEFAULT_SETTINGS{0, -1, -1, 2000, -1};

void put_defaults_in_memory() {
    for (int i = 1; i <= S.size; ++i) S[i] = SCORE{default_score(i), name16(DEFAULT_NAME)};
    CHEAT = DEFAULT_SETTINGS.cheat;
    QON = DEFAULT_SETTINGS.qon;
    SHAKEON = DEFAULT_SETTINGS.shakeon;
    SLOW = DEFAULT_SETTINGS.slow;
    WINDOWON = DEFAULT_SETTINGS.windowon;
}

// ---------------------------------------------------------------------------------------------
// What the quick exit may do with the file. Only a file the load read to its end, or one that
// did not exist, is ever replaced: anything else the player keeps exactly as it is.

// Why a step failed, in the words of the line on stderr; empty when it worked.
using Fault = std::string;

Fault fault_of(int error) {
    return std::strerror(error);
}

enum class FileState {
    replaceable, // read to its end, or missing: the quick exit saves over it
    loading,     // the load is under way: a quick exit now keeps the file it is reading
    kept,        // the load could not use it: the quick exit leaves it and says why
};
FileState file_state = FileState::replaceable;
fs::path kept_file;
Fault kept_because;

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

void keep(const fs::path& file, Fault because) {
    file_state = FileState::kept;
    kept_file = file;
    kept_because = std::move(because);
}

// ---------------------------------------------------------------------------------------------
// Links. A symbolic link is followed, through further links too, so that the link stays and
// its target gets the new text; but only where an open would follow it.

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

// The file the name finally stands for, or why it cannot be reached.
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
// Reading. The file streams through one buffer, so a line of any length costs no memory.

constexpr int END_OF_FILE = -1;
char read_buffer[1 << 16];

// A line longer than this gives nothing more: a name has its 16 characters and a number its
// digits long before. An endless file (/proc/self/pagemap, say) is read no further.
constexpr std::int64_t LONGEST_LINE = std::int64_t{64} << 20;

// The characters of one number: the sign and digits at their front make its value, anything
// else gives 0. The value saturates far outside every range the file uses, so a number of a
// million digits is simply out of range.
struct NumberText {
    static constexpr std::int64_t SATURATED = 1'000'000'000'000;
    bool first = true;
    bool in_prefix = true;
    bool negative = false;
    std::int64_t magnitude = 0;

    // The next piece of the number's characters.
    void add(const char* from, std::size_t count) {
        for (std::size_t k = 0; k < count && in_prefix; ++k) {
            const char c = from[k];
            if (first && (c == '-' || c == '+'))
                negative = c == '-';
            else if (c >= '0' && c <= '9')
                magnitude = std::min(magnitude * 10 + (c - '0'), SATURATED);
            else
                in_prefix = false;
            first = false;
        }
    }
    std::int64_t value() const { return negative ? -magnitude : magnitude; }
};

// The file open for reading, closed however the load ends (a quick exit in a test throws).
struct ReadingFile {
    int fd = -1;
    ReadingFile() = default;
    ReadingFile(const ReadingFile&) = delete;
    ReadingFile& operator=(const ReadingFile&) = delete;
    ~ReadingFile() {
        if (fd >= 0) ::close(fd);
    }

    // 0, or why the file cannot be read. Only a regular file is read: a directory, a pipe or
    // a device of that name is not (a pipe would block start-up, a device never end).
    // `path` has its links resolved already; one planted meanwhile is not followed.
    int open(const fs::path& path) {
        do {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return errno;
        struct stat status {};
        if (::fstat(fd, &status) != 0) return errno;
        return S_ISREG(status.st_mode) ? 0 : -1;
    }
};

struct ByteReader {
    int fd = -1;
    std::size_t next = 0;
    std::size_t end = 0;
    std::int64_t buffer_start = 0; // where read_buffer[0] stands in the file
    std::int64_t line_start = 0;   // where the line being read began
    // The byte that ends a line: CR, or LF in a file that holds LFs but no CR at all.
    char line_end = CR;
    int error = 0;         // what stopped the reading before the end of the file
    bool too_long = false; // a line went on beyond LONGEST_LINE
    bool quick_exit_came = false;

    std::int64_t position() const { return buffer_start + static_cast<std::int64_t>(next); }

    // Reading may take long (a slow disk, a huge file): a quick exit asked for meanwhile acts
    // before each piece is read. A read error, like a line too long, ends the reading.
    bool refill() {
        if (error != 0 || too_long) return false;
        buffer_start += static_cast<std::int64_t>(end);
        next = end = 0;
        if (buffer_start - line_start > LONGEST_LINE) {
            too_long = true;
            return false;
        }
        step_boundary_taking_events();
        for (;;) {
            const ssize_t got = ::read(fd, read_buffer, sizeof read_buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) error = errno;
            end = got > 0 ? static_cast<std::size_t>(got) : 0;
            return end > 0;
        }
    }
    int peek() {
        if (next == end && !refill()) return END_OF_FILE;
        return static_cast<unsigned char>(read_buffer[next]);
    }
    void skip_blanks() {
        while (take(BLANK)) continue;
    }
    bool take(char wanted) {
        if (peek() != static_cast<unsigned char>(wanted)) return false;
        ++next;
        if (wanted == line_end) line_start = position();
        return true;
    }
    // After the CR of a line end its LF; in a file of bare LFs the LF was the line end.
    void end_line() {
        if (line_end == CR) take(LF);
    }
    bool ends_number(char c) const { return c == COMMA || c == BLANK || c == line_end; }

    // A file that holds no CR at all but holds LFs (written by a tool that knows no other line
    // end) reads as if each LF were CR LF. No file we write looks like that: our every line
    // ends in CR LF and names never hold a CR. So this looks ahead for a CR, then starts over.
    bool choose_line_end() {
        bool saw_cr = false, saw_lf = false, first_piece_only = true;
        for (bool first = true; refill(); first = false) {
            first_piece_only = first;
            const char* from = read_buffer + next;
            saw_cr = std::memchr(from, CR, end - next) != nullptr;
            saw_lf = saw_lf || std::memchr(from, LF, end - next) != nullptr;
            if (saw_cr) break;
            next = end;
        }
        if (error != 0) return false;
        if (!saw_cr && saw_lf) line_end = LF;
        too_long = false; // a long first line is found again as the reading meets it
        if (saw_cr && first_piece_only) {
            next = 0; // the piece read holds the start of the file
            return true;
        }
        if (::lseek(fd, 0, SEEK_SET) != 0) {
            error = errno;
            return false;
        }
        next = end = 0;
        buffer_start = line_start = 0;
        return true;
    }

    // One line whole as a name: every byte up to the line end (a bare LF in a file with CRs is
    // an ordinary byte the player may have typed), its first 16 kept, the rest passing by in
    // whole buffers. False at the end of the file, where a line was expected.
    bool read_line_as_name(Name16& name) {
        if (peek() == END_OF_FILE) return false;
        name = name16("");
        std::size_t kept = 0;
        while (next < end || refill()) {
            const char* from = read_buffer + next;
            const auto* found = static_cast<const char*>(std::memchr(from, line_end, end - next));
            const std::size_t span = found ? static_cast<std::size_t>(found - from) : end - next;
            for (std::size_t k = 0; k < span && kept < name.chars.size(); ++k)
                name.chars[kept++] = from[k];
            next += span;
            if (found) {
                take(line_end);
                end_line();
                return true;
            }
        }
        // The last line of a file that lacks its line end, or a line cut off by a read error.
        return !stopped();
    }

    // The characters of a number go to `text`; returns the byte that ended it (a comma, a
    // blank or a line end, already taken) or END_OF_FILE.
    int read_number_text(NumberText& text) {
        while (next < end || refill()) {
            const std::size_t start = next;
            while (next < end && !ends_number(read_buffer[next])) ++next;
            text.add(read_buffer + start, next - start);
            if (next < end) {
                const char ending = read_buffer[next];
                take(ending);
                return static_cast<unsigned char>(ending);
            }
        }
        return END_OF_FILE;
    }

    // The reading ended before the end of the file.
    bool stopped() const { return error != 0 || too_long; }
};

// After a blank the number is over; further blanks go, and a comma or a line end right after
// them is the end of this number rather than an empty next one.
void end_number_after_blank(ByteReader& in) {
    in.skip_blanks();
    if (in.take(COMMA)) return;
    if (in.take(in.line_end)) in.end_line();
}

// One number: blanks skipped, then the characters up to a comma, a blank or a line end.
// False at the end of the file, where a number was expected.
bool read_number(ByteReader& in, std::int64_t& value) {
    in.skip_blanks();
    if (in.peek() == END_OF_FILE) return false;
    NumberText text;
    const int ending = in.read_number_text(text);
    if (in.stopped()) return false; // a number cut off is no number
    if (ending == static_cast<unsigned char>(in.line_end)) in.end_line();
    if (ending == BLANK) end_number_after_blank(in);
    value = text.value();
    return true;
}

template <class T> bool fits(std::int64_t value) {
    return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

// Lines 1 to 32. Every entry holds a 16-character name and a score afterwards, whatever the
// file holds: entries the file ends before are left with blanks and score 0. False when the
// file ends early, so the settings line is not looked for.
bool read_score_table(ByteReader& in) {
    for (int i = 1; i <= S.size; ++i) S[i] = SCORE{0, name16("")};
    for (int i = 1; i <= S.size; ++i) {
        std::int64_t score = 0;
        if (!in.read_line_as_name(S[i].N) || !read_number(in, score)) return false;
        // A score beyond 16 bits reads as 0, and the next entry is read as usual.
        S[i].S = fits<int16>(score) ? static_cast<int16>(score) : int16{0};
    }
    return true;
}

template <class T> bool read_setting(ByteReader& in, T& setting) {
    std::int64_t value = 0;
    if (!read_number(in, value) || !fits<T>(value)) return false;
    setting = static_cast<T>(value);
    return true;
}

// Line 33. A fault anywhere in it (the end of the file, or a number its setting cannot hold)
// goes on at RESUMENEXT: the settings read before the fault keep their new values, the faulty
// one and those after it keep what they had (0 at start-up). Nothing after it is read.
void read_settings_line(ByteReader& in) {
    if (!read_setting(in, CHEAT)) goto RESUMENEXT;
    if (!read_setting(in, QON)) goto RESUMENEXT;
    if (!read_setting(in, SHAKEON)) goto RESUMENEXT;
    if (!read_setting(in, SLOW)) goto RESUMENEXT;
    if (!read_setting(in, WINDOWON)) goto RESUMENEXT;
RESUMENEXT:
    return;
}

// Why the reading stopped early, as the stderr line of the quick exit gives it.
Fault why_stopped(const ByteReader& in) {
    if (in.too_long) return "it holds a line longer than 64 MB; it is kept as it was";
    return "it could not be read to its end at start-up (" + fault_of(in.error) +
           "); it is kept as it was";
}

// ---------------------------------------------------------------------------------------------
// Writing. The whole text is made in memory first; it never exceeds a few hundred bytes.

struct FileText {
    // 16 names of 16, 16 scores of at most 6, four 16-bit settings and SLOW, each with CR LF.
    static constexpr std::size_t CAPACITY = 16 * (16 + 2) + 16 * (6 + 2) + 4 * 7 + 11 + 2;
    char bytes[CAPACITY]{};
    std::size_t size = 0;

    void add(std::string_view text) {
        for (char c : text)
            if (size < CAPACITY) bytes[size++] = c;
    }
    void add_number(std::int64_t value) {
        char digits[24];
        const auto done = std::to_chars(digits, digits + sizeof digits, value);
        add({digits, static_cast<std::size_t>(done.ptr - digits)});
    }
    void end_line() { add("\r\n"); }
};

void add_settings_line(FileText& text, const Settings& settings) {
    text.add_number(settings.cheat);
    text.add(",");
    text.add_number(settings.qon);
    text.add(",");
    text.add_number(settings.shakeon);
    text.add(",");
    text.add_number(settings.slow);
    text.add(",");
    text.add_number(settings.windowon);
    text.end_line();
}

// The file of defaults keeps its names at their nine characters, not filled to 16.
FileText defaults_text() {
    FileText text;
    for (int i = 1; i <= S.size; ++i) {
        text.add(DEFAULT_NAME);
        text.end_line();
        text.add_number(default_score(i));
        text.end_line();
    }
    add_settings_line(text, DEFAULT_SETTINGS);
    return text;
}

FileText current_text() {
    FileText text;
    for (int i = 1; i <= S.size; ++i) {
        text.add(S[i].N.view());
        text.end_line();
        text.add_number(S[i].S);
        text.end_line();
    }
    add_settings_line(text, Settings{CHEAT, QON, SHAKEON, SLOW, WINDOWON});
    return text;
}

// A write that runs into the file size limit fails with EFBIG (the SDL host ignores
// SIGXFSZ), a full disk with ENOSPC: either is the fault of the save.
Fault write_all(int fd, const FileText& text) {
    std::size_t done = 0;
    while (done < text.size) {
        const ssize_t wrote = ::write(fd, text.bytes + done, text.size - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return fault_of(errno);
        if (wrote == 0) return fault_of(ENOSPC);
        done += static_cast<std::size_t>(wrote);
    }
    return {};
}

// The temporary file of a save is named "<file>.tmp-<process>-<count>".
constexpr std::string_view TEMPORARY_MARK = ".tmp-";

// A name beside the target that no other save, of this run or another, is using.
int create_temporary_beside(const fs::path& target, mode_t mode, fs::path& temporary) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target;
        temporary += std::string(TEMPORARY_MARK) + std::to_string(::getpid()) + "-" +
                     std::to_string(++counter);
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

// The number at the front of `text` as a save writes it (digits, no sign, no leading zero),
// taken off it; false if there is none or it is too long.
bool take_digits(std::string_view& text, long& value) {
    if (text.empty() || text.front() < '1' || text.front() > '9') return false;
    const auto done = std::from_chars(text.data(), text.data() + text.size(), value);
    if (done.ec != std::errc()) return false;
    text.remove_prefix(static_cast<std::size_t>(done.ptr - text.data()));
    return true;
}

// A temporary file of ours whose save can no longer finish: its name is exactly
// "<file>.tmp-<process>-<count>" and that process is gone (or is this one, which is not
// saving now). A save of another copy of the game still running in the folder keeps its own.
bool is_stray_temporary(std::string_view name, std::string_view file_name) {
    if (!name.starts_with(file_name)) return false;
    name.remove_prefix(file_name.size());
    if (!name.starts_with(TEMPORARY_MARK)) return false;
    name.remove_prefix(TEMPORARY_MARK.size());
    long process = 0, count = 0;
    if (!take_digits(name, process) || !name.starts_with('-')) return false;
    name.remove_prefix(1);
    if (!take_digits(name, count) || !name.empty()) return false;
    if (process <= 0 || process > std::numeric_limits<pid_t>::max()) return false;
    const auto pid = static_cast<pid_t>(process);
    return pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH);
}

// A save cut off by a kill or a power cut leaves its temporary file behind; the next save
// that succeeds clears such files away, so they never pile up beside the file.
void remove_stray_temporaries(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string file_name = target.filename().string();
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code ignored;
        const std::string name = entry->path().filename().string();
        if (is_stray_temporary(name, file_name) && entry->is_regular_file(ignored) &&
            !entry->is_symlink(ignored))
            fs::remove(entry->path(), ignored);
    }
}

constexpr std::string_view NOT_A_FILE = "it is not a regular file";

// The old file, if there is one, may be replaced: it is a regular file and we may write it,
// as the plain open for writing of a simple save would need.
Fault check_replaceable(const fs::path& target, bool& replacing, struct stat& old_file) {
    replacing = ::stat(target.c_str(), &old_file) == 0;
    if (!replacing) return errno == ENOENT ? Fault() : fault_of(errno);
    if (!S_ISREG(old_file.st_mode)) return Fault(NOT_A_FILE);
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return fault_of(errno);
    return {};
}

// Puts the text in place of the file without ever losing the previous one: the text goes to a
// fresh file beside the target, reaches the disk, and only then takes the target's place.
// Only a regular file we may write, or no file, is ever replaced. `target` is the file tried.
Fault replace_settings_file(const FileText& text, fs::path& target) {
    target = SETTINGS_FILE_NAME;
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

// The quick exit ends quietly whatever happens, so nothing is thrown from here; a save that
// cannot happen says so in one line on stderr and leaves the old file whole.
void replace_or_say_why_not(const FileText& text) noexcept {
    fs::path target = SETTINGS_FILE_NAME;
    Fault fault;
    try {
        fault = replace_settings_file(text, target);
    } catch (const std::bad_alloc&) {
        fault = fault_of(ENOMEM);
    } catch (...) {
        fault = "an unexpected error";
    }
    if (!fault.empty()) say_cannot_save(target, fault);
}

// Reads the whole table and the settings line from the open file; false with the reader's
// fault when the reading stopped before it was done.
bool read_table_and_settings(int fd, ByteReader& in) {
    in.fd = fd;
    if (!in.choose_line_end()) return false;
    if (read_score_table(in)) read_settings_line(in);
    return !in.stopped();
}

} // namespace

void LOADDATA() {
    file_state = FileState::replaceable;
    fs::path file = SETTINGS_FILE_NAME;
    if (Fault fault = resolve_links(file); !fault.empty()) {
        put_defaults_in_memory();
        keep(file, fault);
        return;
    }
    ReadingFile reading;
    int refused = reading.open(file);
    if (refused == ENOENT) {
        // Only a file that is not there gets the defaults; a save that cannot make one has
        // said so, and the player plays with the defaults in memory.
        MISSINGDATA();
        ReadingFile again;
        if (again.open(file) != 0) return put_defaults_in_memory();
        std::swap(reading.fd, again.fd);
        refused = 0;
    }
    if (refused != 0) {
        // Someone's table, unreadable for now (permission, too many open files, a disk
        // error), or a folder, a pipe or a device: it stays exactly as it is.
        put_defaults_in_memory();
        keep(file, refused < 0 ? Fault(NOT_A_FILE)
                               : "it could not be read at start-up (" + fault_of(refused) +
                                     "); it is kept as it was");
        return;
    }
    // A quick exit during the reading keeps the file: a half-read table is never saved.
    file_state = FileState::loading;
    ByteReader in;
    if (!read_table_and_settings(reading.fd, in)) return keep(file, why_stopped(in));
    file_state = FileState::replaceable;
}

void MISSINGDATA() {
    replace_or_say_why_not(defaults_text());
}

void SAVEDATA() {
    switch (file_state) {
    case FileState::loading: // the player has changed nothing yet, and the file is whole
        return;
    case FileState::kept:
        say_cannot_save(kept_file, kept_because);
        return;
    case FileState::replaceable:
        replace_or_say_why_not(current_text());
        return;
    }
}

void forget_settings_file() {
    file_state = FileState::replaceable;
    kept_file.clear();
    kept_because.clear();
}

} // namespace trevlo
