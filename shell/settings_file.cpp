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
#include <string>
#include <string_view>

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
// Reading. The file streams through one buffer, so a line of any length costs no memory.

constexpr int END_OF_FILE = -1;
char read_buffer[1 << 16];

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

constexpr bool ends_number(char c) {
    return c == COMMA || c == BLANK || c == CR;
}

struct ByteReader {
    int fd = -1;
    std::size_t next = 0;
    std::size_t end = 0;

    // A read error ends the file just as its real end does.
    bool refill() {
        for (;;) {
            const ssize_t got = ::read(fd, read_buffer, sizeof read_buffer);
            if (got < 0 && errno == EINTR) continue;
            next = 0;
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
        return true;
    }

    // One line whole as a name: every byte up to the next CR (a bare LF is an ordinary byte
    // the player may have typed), its first 16 kept, the rest passing by in whole buffers.
    // False at the end of the file, where a line was expected.
    bool read_line_as_name(Name16& name) {
        if (peek() == END_OF_FILE) return false;
        name = name16("");
        std::size_t kept = 0;
        while (next < end || refill()) {
            const char* from = read_buffer + next;
            const auto* cr = static_cast<const char*>(std::memchr(from, CR, end - next));
            const std::size_t span = cr ? static_cast<std::size_t>(cr - from) : end - next;
            for (std::size_t k = 0; k < span && kept < name.chars.size(); ++k)
                name.chars[kept++] = from[k];
            next += span;
            if (cr) {
                ++next;
                take(LF);
                return true;
            }
        }
        return true; // the last line of a file that lacks its CR LF
    }

    // The characters of a number go to `text`; returns the byte that ended it (a comma, a
    // blank or a CR, already taken) or END_OF_FILE.
    int read_number_text(NumberText& text) {
        while (next < end || refill()) {
            const std::size_t start = next;
            while (next < end && !ends_number(read_buffer[next])) ++next;
            text.add(read_buffer + start, next - start);
            if (next < end) return static_cast<unsigned char>(read_buffer[next++]);
        }
        return END_OF_FILE;
    }
};

// After a blank the number is over; further blanks go, and a comma or a CR LF right after
// them is the end of this number rather than an empty next one.
void end_number_after_blank(ByteReader& in) {
    in.skip_blanks();
    if (in.take(COMMA)) return;
    if (in.take(CR)) in.take(LF);
}

// One number: blanks skipped, then the characters up to a comma, a blank or a CR.
// False at the end of the file, where a number was expected.
bool read_number(ByteReader& in, std::int64_t& value) {
    in.skip_blanks();
    if (in.peek() == END_OF_FILE) return false;
    NumberText text;
    const int ending = in.read_number_text(text);
    if (ending == CR) in.take(LF);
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
// one and those after it keep what they had (0 at start-up).
void read_settings_line(ByteReader& in) {
    if (!read_setting(in, CHEAT)) goto RESUMENEXT;
    if (!read_setting(in, QON)) goto RESUMENEXT;
    if (!read_setting(in, SHAKEON)) goto RESUMENEXT;
    if (!read_setting(in, SLOW)) goto RESUMENEXT;
    if (!read_setting(in, WINDOWON)) goto RESUMENEXT;
RESUMENEXT:
    return;
}

// Only a regular file is read: a directory, a pipe or a device of that name counts
// as a file that cannot be opened (a pipe would block start-up, a device never end).
int open_for_reading() {
    int fd = -1;
    do {
        fd = ::open(SETTINGS_FILE_NAME, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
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

// The file the name finally stands for. A symbolic link is followed, through further links
// too, so that the link stays and its target gets the new text. False for a loop of links.
bool resolve_links(fs::path& path) {
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) return true;
        const fs::path link = fs::read_symlink(path, error);
        if (error) return false;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return false;
}

bool write_all(int fd, const FileText& text) {
    std::size_t done = 0;
    while (done < text.size) {
        const ssize_t wrote = ::write(fd, text.bytes + done, text.size - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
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

// Puts the text in place of the file without ever losing the previous one: the text goes to a
// fresh file beside the target, reaches the disk, and only then takes the target's place.
// Only a regular file, or no file, is ever replaced; a directory of that name stays as it is.
void replace_settings_file(const FileText& text) {
    fs::path target = SETTINGS_FILE_NAME;
    if (!resolve_links(target)) return;
    struct stat old_file {};
    const bool replacing = ::stat(target.c_str(), &old_file) == 0;
    if (replacing && !S_ISREG(old_file.st_mode)) return;
    if (!replacing && errno != ENOENT) return;

    // A new file gets the permissions a plain create would give it (0666 less the umask).
    const mode_t create_mode = replacing ? S_IRUSR | S_IWUSR : 0666;
    fs::path temporary;
    const int fd = create_temporary_beside(target, create_mode, temporary);
    if (fd < 0) return;
    bool saved = write_all(fd, text);
    if (replacing) saved = saved && ::fchmod(fd, old_file.st_mode & 07777) == 0;
    saved = saved && ::fsync(fd) == 0;
    saved = ::close(fd) == 0 && saved;
    saved = saved && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!saved) {
        ::unlink(temporary.c_str());
        return;
    }
    sync_folder(target);
    remove_stray_temporaries(target);
}

// The quick exit must end quietly whatever happens, so nothing is thrown from here.
void replace_settings_file_quietly(const FileText& text) noexcept {
    try {
        replace_settings_file(text);
    } catch (...) {
    }
}

} // namespace

void LOADDATA() {
    int fd = open_for_reading();
    if (fd < 0) {
        MISSINGDATA();
        fd = open_for_reading();
    }
    if (fd < 0) {
        // Not even the defaults could be written and read back.
        put_defaults_in_memory();
        return;
    }
    ByteReader in{fd};
    if (read_score_table(in)) read_settings_line(in);
    ::close(fd);
}

void MISSINGDATA() {
    replace_settings_file_quietly(defaults_text());
}

void SAVEDATA() {
    replace_settings_file_quietly(current_text());
}

} // namespace trevlo
