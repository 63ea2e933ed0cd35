// Reading "trevlo3.txt" at start-up: LOADDATA, streaming the file through one buffer.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "platform/system.h"
#include "shell/settings_file.h"
#include "shell/settings_shared.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

using namespace settings;

namespace {

namespace fs = std::filesystem;

constexpr char CR = 13, LF = 10, BLANK = ' ', COMMA = ',';

// What a first start, or a file that cannot be read, gives the player.
void put_defaults_in_memory() {
    for (int i = 1; i <= S.size; ++i) S[i] = SCORE{default_score(i), name16(DEFAULT_NAME)};
    CHEAT = DEFAULT_SETTINGS.cheat;
    QON = DEFAULT_SETTINGS.qon;
    SHAKEON = DEFAULT_SETTINGS.shakeon;
    SLOW = DEFAULT_SETTINGS.slow;
    WINDOWON = DEFAULT_SETTINGS.windowon;
}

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

struct ByteReader {
    ReadingFile* file = nullptr;
    std::size_t next = 0;
    std::size_t end = 0;
    std::int64_t buffer_start = 0; // where read_buffer[0] stands in the file
    std::int64_t line_start = 0;   // where the line being read began
    // The byte that ends a line: CR, or LF in a file that holds LFs but no CR at all.
    char line_end = CR;
    Fault error;           // what stopped the reading before the end of the file
    bool too_long = false; // a line went on beyond LONGEST_LINE
    bool quick_exit_came = false;

    std::int64_t position() const { return buffer_start + static_cast<std::int64_t>(next); }

    // Reading may take long (a slow disk, a huge file): a quick exit asked for meanwhile acts
    // before each piece is read. A read error, like a line too long, ends the reading.
    bool refill() {
        if (error || too_long) return false;
        buffer_start += static_cast<std::int64_t>(end);
        next = end = 0;
        if (buffer_start - line_start > LONGEST_LINE) {
            too_long = true;
            return false;
        }
        step_boundary_taking_events();
        const Result<std::size_t> got = file->read(read_buffer, sizeof read_buffer);
        if (!got.ok()) error = got.fault();
        end = got.ok() ? got.value() : 0;
        return end > 0;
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
        if (error) return false;
        if (!saw_cr && saw_lf) line_end = LF;
        too_long = false; // a long first line is found again as the reading meets it
        if (saw_cr && first_piece_only) {
            next = 0; // the piece read holds the start of the file
            return true;
        }
        if (Fault failed = file->rewind()) {
            error = std::move(failed);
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
    bool stopped() const { return error || too_long; }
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
    if (in.too_long)
        return Fault(FaultKind::too_large,
                     "it holds a line longer than 64 MB; it is kept as it was");
    return in.error.told_as("it could not be read to its end at start-up (" + in.error.words() +
                            "); it is kept as it was");
}

// Reads the whole table and the settings line from the open file; false with the reader's
// fault when the reading stopped before it was done.
bool read_table_and_settings(ReadingFile& file, ByteReader& in) {
    in.file = &file;
    if (!in.choose_line_end()) return false;
    if (read_score_table(in)) read_settings_line(in);
    return !in.stopped();
}

// A whole number as a save writes it: an optional minus and digits.
bool is_written_number(std::string_view text) {
    if (text.starts_with('-')) text.remove_prefix(1);
    return !text.empty() && text.size() <= 11 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_settings_line(std::string_view line) {
    for (int k = 1; k < 5; ++k) {
        const std::size_t comma = line.find(COMMA);
        if (comma == std::string_view::npos || !is_written_number(line.substr(0, comma)))
            return false;
        line.remove_prefix(comma + 1);
    }
    return is_written_number(line);
}

// A table exactly as a save writes it: sixteen names of at most 16 bytes, each with its score,
// and the settings line, every line ending in CR LF and no other CR. Only such a copy is
// ever taken over the file: one cut off anywhere fails it.
bool is_whole_save(std::string_view text) {
    constexpr int LINES = 33;
    for (int line = 1; line <= LINES; ++line) {
        const std::size_t end = text.find(CR);
        if (end == std::string_view::npos || end + 1 >= text.size() || text[end + 1] != LF)
            return false;
        const std::string_view content = text.substr(0, end);
        const bool fits = line == LINES   ? is_settings_line(content)
                          : line % 2 == 1 ? content.size() <= Name16{}.chars.size()
                                          : is_written_number(content);
        if (!fits) return false;
        text.remove_prefix(end + 2);
    }
    return text.empty();
}

} // namespace

void take_back_cut_off_save() {
    fs::path file = SETTINGS_FILE_NAME;
    if (!resolve_links(file)) take_copy_if_torn(file, is_whole_save);
}

void LOADDATA() {
    file_fate().state = FileState::replaceable;
    fs::path file = SETTINGS_FILE_NAME;
    if (Fault fault = resolve_links(file)) {
        put_defaults_in_memory();
        keep(file, fault);
        return;
    }
    take_copy_if_torn(file, is_whole_save); // as take_back_cut_off_save, on the name resolved
    ReadingFile reading;
    Fault refused = reading.open(file);
    if (refused == FaultKind::missing) {
        // Only a file that is not there gets the defaults; a save that cannot make one has
        // said so, and the player plays with the defaults in memory.
        MISSINGDATA();
        ReadingFile again;
        if (again.open(file)) return put_defaults_in_memory();
        std::swap(reading.fd, again.fd);
        refused = Fault();
    }
    if (refused) {
        // Someone's table, unreadable for now (permission, too many open files, a disk
        // error), or a folder, a pipe or a device: it stays exactly as it is.
        put_defaults_in_memory();
        keep(file, refused == FaultKind::not_a_file
                       ? refused
                       : refused.told_as("it could not be read at start-up (" + refused.words() +
                                         "); it is kept as it was"));
        return;
    }
    // A quick exit during the reading keeps the file: a half-read table is never saved.
    file_fate().state = FileState::loading;
    ByteReader in;
    if (!read_table_and_settings(reading, in)) return keep(file, why_stopped(in));
    file_fate().state = FileState::replaceable;
}

} // namespace trevlo
