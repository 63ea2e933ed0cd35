// Writing "trevlo3.txt": the file of defaults, the current table, and SAVEDATA, which the
// quick exit calls; what the load decided about the file is kept here.
#include <array>
#include <charconv>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/file_keeping.h"
#include "shell/program_run.h"
#include "shell/settings_file.h"
#include "shell/settings_shared.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace settings {

FileFate& file_fate() {
    return this_run().settings_file;
}

void keep(const std::filesystem::path& file, Fault because) {
    FileFate& fate = file_fate();
    fate.state = FileState::kept;
    fate.kept_file = file;
    fate.kept_because = std::move(because);
    fate.keep_old = false;
    fate.seen = false;
    fate.bytes_seen.clear();
}

} // namespace settings

using namespace settings;

namespace {

namespace fs = std::filesystem;

// The whole text is made in memory first; it never exceeds a few hundred bytes.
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
    std::string_view view() const { return {bytes, size}; }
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

using Table16 = std::array<SCORE, 16>;

Table16 current_table() {
    Table16 table;
    for (int i = 1; i <= S.size; ++i) table[static_cast<std::size_t>(i - 1)] = S[i];
    return table;
}

Settings current_settings() {
    return Settings{CHEAT, QON, SHAKEON, SLOW, WINDOWON};
}

FileText table_text(const Table16& table, const Settings& settings) {
    FileText text;
    for (const SCORE& entry : table) {
        text.add(entry.N.view());
        text.end_line();
        text.add_number(entry.S);
        text.end_line();
    }
    add_settings_line(text, settings);
    return text;
}

FileText current_text() {
    return table_text(current_table(), current_settings());
}

// One line of a written table, without its CR LF; false where the bytes end first.
bool take_line(std::string_view& bytes, std::string_view& line) {
    const std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) return false;
    line = bytes.substr(0, end);
    bytes.remove_prefix(end + 2);
    return true;
}

template <class T> bool take_number(std::string_view text, T& value) {
    const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
    return failed == std::errc() && end == text.data() + text.size();
}

// The values the lines spell, however they are written; written_table then checks that
// they are written exactly as a save writes them.
std::optional<WrittenTable> read_lines(std::string_view bytes) {
    WrittenTable read{};
    std::string_view line;
    for (SCORE& entry : read.table) {
        if (!take_line(bytes, line) || line.size() > entry.N.chars.size()) return std::nullopt;
        entry.N = name16(line);
        if (!take_line(bytes, line) || !take_number(line, entry.S)) return std::nullopt;
    }
    if (!take_line(bytes, line)) return std::nullopt;
    Settings& v = read.settings;
    std::string_view fields[5];
    for (std::string_view& field : fields) {
        const std::size_t comma = line.find(',');
        field = line.substr(0, comma);
        line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
    }
    if (!take_number(fields[0], v.cheat) || !take_number(fields[1], v.qon) ||
        !take_number(fields[2], v.shakeon) || !take_number(fields[3], v.slow) ||
        !take_number(fields[4], v.windowon))
        return std::nullopt;
    return read;
}

// The scores of `now` that `before` did not hold (each entry of `before` matches one of
// `now` at most): what another game added.
std::vector<SCORE> added_since(const Table16& before, const Table16& now) {
    std::array<bool, 16> matched{};
    std::vector<SCORE> added;
    for (const SCORE& entry : now) {
        bool found = false;
        for (std::size_t k = 0; k < before.size() && !found; ++k) {
            if (matched[k] || before[k].S != entry.S || before[k].N != entry.N) continue;
            matched[k] = found = true;
        }
        if (!found) added.push_back(entry);
    }
    return added;
}

// This game's table with the other games' scores, each put in as a new high score is: below
// every entry that scores as much, the last entry falling off.
Table16 with_others(Table16 table, const std::vector<SCORE>& others) {
    for (const SCORE& entry : others) {
        std::size_t at = table.size();
        while (at > 0 && table[at - 1].S < entry.S) --at;
        if (at == table.size()) continue;
        for (std::size_t k = table.size() - 1; k > at; --k) table[k] = table[k - 1];
        table[at] = entry;
    }
    return table;
}

// The file as it is now, where it can be read whole. Another game that saved since this one
// read it left other bytes: its new scores join this game's, and what it wrote is what the
// file was; bytes no save writes (put there meanwhile) are kept beside the table first.
// False (said on stderr) where the file may not be replaced: it has grown too large to keep.
bool look_at_the_file_again(FileFate& fate) {
    if (!fate.seen) return true;
    std::string now;
    if (const Fault fault = read_regular_file(SETTINGS_FILE_NAME, LARGEST_READ_WHOLE, now)) {
        if (fault != FaultKind::too_large) return true; // missing, or for the save to say
        say_cannot_save(SETTINGS_FILE_NAME,
                        Fault(FaultKind::too_large,
                              "it is not a table this game wrote, and too large (over 64 MB) to "
                              "keep a copy of; it is kept as it was"));
        return false;
    }
    if (now == fate.bytes_seen) return true;
    if (const std::optional<WrittenTable> other = written_table(now)) {
        const std::vector<SCORE> added = added_since(fate.table_seen, other->table);
        fate.others.insert(fate.others.end(), added.begin(), added.end());
        fate.table_seen = other->table;
        fate.keep_old = false; // the other game kept what it replaced
    } else {
        fate.keep_old = true;
    }
    fate.bytes_seen = std::move(now);
    return true;
}

// The quick exit ends quietly whatever happens, so nothing is thrown from a save: what
// replace_file could not do, a memory shortage included, comes back as its fault.
Fault replace_quietly(std::string_view text, const char* name, fs::path& target) noexcept {
    try {
        return replace_file(text, name, target);
    } catch (const std::bad_alloc&) {
        return out_of_memory();
    } catch (...) {
        return Fault(FaultKind::other, "an unexpected error");
    }
}

// A save that cannot happen says so in one line on stderr and leaves the old file whole.
// True when the text is in the file.
bool replace_or_say_why_not(const FileText& text) noexcept {
    fs::path target = SETTINGS_FILE_NAME;
    const Fault fault = replace_quietly(text.view(), SETTINGS_FILE_NAME, target);
    if (fault) say_cannot_save(target, fault);
    return !fault;
}

// The name as the player finds it, from the root, in UTF-8.
std::string shown(const fs::path& file) {
    std::error_code error;
    fs::path whole = fs::absolute(file, error);
    if (error) whole = file;
    const std::u8string name = whole.u8string();
    return std::string(name.begin(), name.end());
}

// "trevlo3: kept the old FILE as FILE.old: it is not a table this game wrote".
void say_kept_old_file(const fs::path& file, const fs::path& old) noexcept {
    try {
        say_about_the_file("trevlo3: kept the old " + shown(file) + " as " + shown(old) +
                           ": it is not a table this game wrote\n");
    } catch (...) {
    }
}

// A file the game did not write goes to trevlo3.txt.old first, as safely as a save: the
// table is replaced only once its old bytes are whole on disk beside it.
bool keep_old_file_first(FileFate& fate) noexcept {
    if (!fate.keep_old) return true;
    fs::path target = OLD_FILE_NAME;
    const Fault fault = replace_quietly(fate.bytes_seen, OLD_FILE_NAME, target);
    if (fault) {
        say_cannot_save(SETTINGS_FILE_NAME,
                        fault.told_as("it is not a table this game wrote, and it could not be "
                                      "kept as " +
                                      std::string(OLD_FILE_NAME) + " first (" + fault.words() +
                                      "); it is kept as it was"));
        return false;
    }
    say_kept_old_file(SETTINGS_FILE_NAME, target);
    fate.keep_old = false;
    return true;
}

// The save of a file the game may replace: the file looked at again, the old one kept
// first where it is not the game's, then this game's table with the other games' scores
// and this game's settings. The game's own table in memory is not changed (the web page
// saves while the game goes on). All of it under the folder's lock, so that another game's
// save comes wholly before or after this one and its score is merged, never written over.
// A lock not had in time (another save is stuck) leaves the save as it would be alone.
void save_table(FileFate& fate) {
    SaveLock lock;
    try {
        (void)lock.take(SETTINGS_FILE_NAME);
    } catch (const std::bad_alloc&) {
    }
    try {
        if (!look_at_the_file_again(fate)) return;
    } catch (const std::bad_alloc&) {
    }
    if (fate.keep_old && !keep_old_file_first(fate)) return;
    const Table16 table = with_others(current_table(), fate.others);
    const FileText text = table_text(table, current_settings());
    if (!replace_or_say_why_not(text)) return;
    try {
        fate.bytes_seen.assign(text.view());
        fate.table_seen = table;
    } catch (const std::bad_alloc&) {
        fate.seen = false; // what the file holds is no longer known: later saves merge nothing
    }
}

} // namespace

bool settings::is_what_the_game_writes(std::string_view bytes) {
    return bytes == current_text().view() || bytes == defaults_text().view();
}

std::optional<WrittenTable> settings::written_table(std::string_view bytes) {
    std::optional<WrittenTable> read = read_lines(bytes);
    if (!read) return std::nullopt;
    if (bytes == defaults_text().view()) return read;
    if (normalised(read->settings) != read->settings ||
        bytes != table_text(read->table, read->settings).view())
        return std::nullopt;
    return read;
}

void MISSINGDATA() {
    replace_or_say_why_not(defaults_text());
}

void SAVEDATA() {
    FileFate& fate = file_fate();
    switch (fate.state) {
    case FileState::loading: // the player has changed nothing yet, and the file is whole
        return;
    case FileState::kept:
        say_cannot_save(fate.kept_file, fate.kept_because);
        return;
    case FileState::replaceable:
        save_table(fate);
        return;
    }
}

} // namespace trevlo
