// The recording's text: one item a line, a word first, bytes escaped as in C.
#include "record/recording.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/file_keeping.h"
#include "record/key_script.h"
#include "shell/settings_file.h"

namespace trevlo::record {

namespace {
// Turns a run's recording into text and back, and carries the settings file between the disk and a
// Recording. The line builders, from recording_header to end_line, each return finished text
// ending in a newline, to be written in the order things happen. Reading goes the other way:
// read_recording loads a bounded number of bytes, parse_recording checks the first line and cuts
// the rest into lines, and a Reader fills the Recording while it holds the rules about their
// order. current_settings_file fills in the settings part, and prepare_settings_file recreates
// that state in the current folder.
constexpr std::string_view HEADER = "trevlo3 recording 1";
// A settings file is a few hundred bytes, but the game reads one with lines of megabytes as
// well; a recording is a few kilobytes a minute. Escaped, a byte takes at most four.
constexpr std::size_t LARGEST_SETTINGS = std::size_t{32} << 20;
// Has to hold the largest settings in escaped form: 32 MB at four characters a byte is 128 MB,
// which leaves as much again for the lines of the run.
constexpr std::size_t LARGEST_RECORDING = std::size_t{256} << 20;

// The result never holds a raw line end, so settings of many lines stay on one line and
// parse_recording can cut at '\n' without minding quotes. Each escape written here needs its case
// in unescaped.
std::string escaped(std::string_view bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        // Where char is signed, byte 0xE9 would be negative and %02x would print it as ffffffe9.
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (b >= 32 && b < 127) {
            out += c;
        } else {
            char hex[8];
            // Two digits always, unlike C, where \x runs on: byte 1 followed by the character 2
            // gives \x012, and unescaped takes just the 01.
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        }
    }
    return out + "\"";
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts one quoted text and nothing around it. A pair of quotes with nothing between gives an
// empty string, which is an empty settings file and not the same as nullopt.
std::optional<std::string> unescaped(std::string_view text) {
    // The size test matters for a lone quote, which is both front and back: size() - 2 would wrap
    // round and the text would pass as empty.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
    text = text.substr(1, text.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') return std::nullopt;
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // With the closing quote cut off, a text ending in backslash and quote leaves a backslash
        // with nothing to escape.
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 'x': {
            // Both digits must lie inside the text: \x4 has size 3 and i at 1, so 3 >= 3 refuses
            // it, while \x41 passes and gives 4 * 16 + 1 = 65, an A.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hex_digit(text[i + 1]), low = hex_digit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

// A recording the game cannot follow, and where.
Fault damaged(std::string words) {
    return Fault(FaultKind::other, std::move(words));
}

// from_chars stops at the first character that does not fit, so the end test is what refuses
// "14x"; a number too big for the type comes back in ec. As "14x" still stores 14, out counts only
// when the result is true.
template <class Number> bool whole_number(std::string_view s, Number& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// The words of a line after its first: "key 14 Enter" -> "14", "Enter".
std::vector<std::string_view> words(std::string_view line) {
    // The views point into the line and live no longer than its text. Two spaces in a row give an
    // empty word, so "14  Enter" is three words and fails the callers' count.
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = line.find(' ', at);
        out.push_back(line.substr(at, end - at));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return out;
}

// Keeps what must be remembered from line to line: settings come first and once, and nothing but
// blank lines and comments follows the end. It writes straight into the caller's Recording, so
// after a fault that holds whatever came before the bad line.
class Reader {
  public:
    explicit Reader(Recording& out) : out_(out) {}

    // One line (without its line end), or why it is none of a recording.
    Fault take(std::string_view line) {
        // Tested before the order rules, so the header's explaining lines may stand ahead of the
        // settings line.
        if (line.empty() || line.front() == '#') return {};
        if (ended_) return damaged("something follows the end line");
        const std::size_t gap = line.find(' ');
        const std::string_view kind = line.substr(0, gap);
        const std::string_view rest = gap == std::string_view::npos ? "" : line.substr(gap + 1);
        if (kind == "settings") return take_settings(rest);
        if (!settings_seen_) return damaged("the settings line must come first");
        if (kind == "clock") return take_clock(rest);
        if (kind == "key") return take_key(rest);
        if (kind == "quit") return take_quit(rest);
        if (kind == "end") return take_end(rest);
        std::string why = "\"";
        why += kind;
        return damaged(why + "\" is no line of a recording");
    }

    bool ended() const { return ended_; }

  private:
    // Sets at most one of the two fields; "none" leaves both as they were, which means no file.
    Fault take_settings(std::string_view rest) {
        if (settings_seen_) return damaged("a second settings line");
        settings_seen_ = true;
        if (rest == "none") return {};
        if (rest == "unusable") {
            out_.settings_unusable = true;
            return {};
        }
        out_.settings = unescaped(rest);
        if (!out_.settings) return damaged("the settings are no quoted text");
        return {};
    }

    Fault take_clock(std::string_view rest) {
        // strtod needs a terminating zero, and a view into the middle of the recording has none.
        const std::string text(rest);
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it, so an old value would refuse a
        // good reading.
        errno = 0;
        const double seconds = std::strtod(text.c_str(), &end);
        // A day, and a leap second.
        if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(seconds) || seconds < 0 ||
            seconds >= 86401)
            return damaged("\"" + text + "\" is no clock reading (seconds since midnight)");
        out_.clocks.push_back(seconds);
        return {};
    }

    Fault take_key(std::string_view rest) {
        const std::vector<std::string_view> w = words(rest);
        RecordedKey key;
        if (w.size() != 2 || !whole_number(w[0], key.poll) || key.poll < 1)
            return damaged("a key line is \"key POLL NAME\"");
        // Strictly rising, because PlaybackHost::key_polled compares just the next key in the list
        // with the current poll: one that came too late would never match and would hold back all
        // keys after it.
        if (!out_.keys.empty() && key.poll <= out_.keys.back().poll)
            return damaged("key poll numbers must go up");
        ScriptedKey named;
        // parse_key_name also knows F12 and Close, but as a quick exit, which belongs on a quit
        // line.
        if (!parse_key_name(w[1], named) || named.kind != ScriptedKey::Kind::key)
            return damaged("unknown key \"" + std::string(w[1]) + "\"");
        key.key = named.key;
        out_.keys.push_back(key);
        return {};
    }

    Fault take_quit(std::string_view rest) {
        const std::vector<std::string_view> w = words(rest);
        RecordedQuit quit;
        if (out_.quit) return damaged("a second quit line");
        // Zero is allowed here, though not for a key: a quit can come before the first poll has
        // returned.
        if (w.empty() || w.size() > 2 || !whole_number(w[0], quit.polls) || quit.polls < 0 ||
            (w.size() == 2 && w[1] != "shown"))
            return damaged("a quit line is \"quit POLLS\" or \"quit POLLS shown\"");
        quit.shown = w.size() == 2;
        out_.quit = quit;
        return {};
    }

    Fault take_end(std::string_view rest) {
        // The poll count is known only now, so keys and quit are checked against it here. With
        // "end 120" a key at poll 120 fits and one at 121 does not.
        if (!whole_number(rest, out_.polls) || out_.polls < 0)
            return damaged("an end line is \"end POLLS\"");
        if (!out_.keys.empty() && out_.keys.back().poll > out_.polls)
            return damaged("a key comes after the end");
        if (out_.quit && out_.quit->polls > out_.polls)
            return damaged("the quit comes after the end");
        ended_ = true;
        return {};
    }

    Recording& out_;
    bool settings_seen_ = false, ended_ = false;
};
} // namespace

std::string recording_header(const std::optional<std::string>& settings, bool unusable) {
    // Nothing may come before HEADER: the reader compares the very first bytes with it.
    std::string out(HEADER);
    out +=
        "\n# A run of Trevlo 3, to play back with trevlo3 --play FILE or trevlo3-replay --play "
        "FILE.\n"
        "# settings: the trevlo3.txt it began with. clock: the clock's readings in seconds since\n"
        "# midnight, in order; the first seeds the random numbers. key POLL NAME: the key that "
        "key\n"
        "# poll POLL returned. quit: F12, the close button or a signal. end: the polls it made.\n";
    // Settings that are present win over the unusable flag.
    out += "settings " +
           (settings ? escaped(*settings) : std::string(unusable ? "unusable" : "none")) + "\n";
    return out;
}

std::string clock_line(double seconds) {
    // Seventeen digits give back the same double.
    char text[64];
    std::snprintf(text, sizeof text, "clock %.17g\n", seconds);
    return text;
}

// The key's name must hold no space, or take_key would count a third word and refuse the line.
std::string key_line(std::int64_t poll, const KeyText& key) {
    return "key " + std::to_string(poll) + " " + key_name(key) + "\n";
}

std::string quit_line(const RecordedQuit& quit) {
    return "quit " + std::to_string(quit.polls) + (quit.shown ? " shown" : "") + "\n";
}

std::string end_line(std::int64_t polls) {
    return "end " + std::to_string(polls) + "\n";
}

Fault parse_recording(std::string_view text, Recording& out) {
    // A Recording used before keeps nothing of its old contents.
    out = Recording{};
    const std::size_t first_end = text.find('\n');
    std::string_view first = text.substr(0, first_end);
    // Lets a file with CR LF line ends through; a '\r' of the settings is escaped and cannot be
    // lost this way.
    if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
    if (first != HEADER)
        return damaged("not a recording of trevlo3 (its first line is not \"" +
                       std::string(HEADER) + "\")");
    Reader reader(out);
    int number = 1;
    std::size_t at = first_end == std::string_view::npos ? text.size() : first_end + 1;
    while (at < text.size()) {
        ++number;
        // A last piece without its newline is refused even if it reads well: "end 12" could be the
        // start of "end 120".
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            return damaged("line " + std::to_string(number) +
                           " is cut short: the recording is incomplete");
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (const Fault why = reader.take(line))
            return why.told_as("line " + std::to_string(number) + ": " + why.words());
        at = end + 1;
    }
    if (!reader.ended())
        return damaged("the recording is incomplete: it has no end line (was the program killed?)");
    return {};
}

namespace {

// The recording's bytes: none of a pipe or a device (which may never end), and of a file too
// big or not a recording no more than its first piece.
Fault read_recording_text(const std::string& path, std::string& text) {
    const Fault too_big(FaultKind::too_large, path + ": too big for a recording");
    ReadingFile file;
    if (const Fault refused = file.open_following_links(path))
        return refused.told_as("cannot read " + path + ": " + refused.words());
    // Refuses by the size known at opening, before reading; the loop still counts for itself, as a
    // file can grow meanwhile.
    if (file.size() > static_cast<long long>(LARGEST_RECORDING)) return too_big;
    char block[65536];
    for (;;) {
        // One byte past the limit tells a file too big; nothing further is read.
        const std::size_t room = LARGEST_RECORDING + 1 - text.size();
        // room is at least 1, since the loop returns once text passes the limit, so a result of 0
        // means the end of the file and not an empty request.
        const Result<std::size_t> got = file.read(block, std::min(sizeof block, room));
        if (!got.ok())
            return got.fault().told_as("cannot read " + path + ": " + got.fault().words());
        if (got.value() == 0) return {};
        const bool first = text.empty();
        text.append(block, got.value());
        // Returns without a fault on purpose: parse_recording meets the wrong first line and gives
        // the message. A first piece shorter than HEADER settles nothing, so reading goes on.
        if (first && text.size() >= HEADER.size() && !text.starts_with(HEADER)) return {};
        if (text.size() > LARGEST_RECORDING) return too_big;
    }
}

} // namespace

Fault read_recording(const std::string& path, Recording& out) {
    std::string text;
    if (Fault fault = read_recording_text(path, text)) return fault;
    if (Fault fault = parse_recording(text, out)) return fault.told_as(path + ": " + fault.words());
    return {};
}

Fault current_settings_file(Recording& start) {
    // Clearing both first makes the early return for a missing file mean "none".
    start.settings.reset();
    start.settings_unusable = false;
    // What the load will read, after the copy of a save cut off is back in the file.
    take_back_cut_off_save();
    std::filesystem::path file = SETTINGS_FILE_NAME;
    ReadingFile reading;
    Fault refused = resolve_links(file);
    if (!refused) refused = reading.open(file);
    if (refused == FaultKind::missing) return {};
    // Not a regular file, unreadable, or a read that fails: the game keeps it as it is.
    start.settings_unusable = static_cast<bool>(refused);
    std::string bytes;
    char block[65536];
    // got starts at 1 only to enter the loop. A failed read sets it to 0 and marks the file
    // unusable, so the bytes gathered so far are not kept.
    for (std::size_t got = 1; got > 0 && !start.settings_unusable;) {
        const Result<std::size_t> read = reading.read(block, sizeof block);
        got = read.ok() ? read.value() : 0;
        if (!read.ok()) start.settings_unusable = true;
        bytes.append(block, got);
        if (bytes.size() > LARGEST_SETTINGS)
            return Fault(FaultKind::too_large, std::string("cannot record: ") + SETTINGS_FILE_NAME +
                                                   " is larger than a recording keeps (32 MB)");
    }
    if (!start.settings_unusable) start.settings = std::move(bytes);
    return {};
}

Fault prepare_settings_file(const Recording& recording) {
    namespace fs = std::filesystem;
    std::error_code failed;
    // symlink_status looks at the name itself, so a link whose target is gone still counts as
    // there.
    const fs::file_status there = fs::symlink_status(SETTINGS_FILE_NAME, failed);
    // A folder of that name is already the unusable file the recording asks for.
    if (fs::is_directory(there) && recording.settings_unusable) return {};
    if (fs::exists(there) && !fs::is_regular_file(there) && !fs::is_symlink(there)) {
        const Fault not_a_file(FaultKind::not_a_file);
        return not_a_file.told_as(std::string("cannot write ") + SETTINGS_FILE_NAME + ": " +
                                  not_a_file.words());
    }
    if (!recording.settings) {
        // remove returns false without an error when there was nothing to remove, and that is as
        // good here. Of a link it removes the link, not the target.
        if (fs::remove(SETTINGS_FILE_NAME, failed) || !failed) {
            // Reached with the name free, so the folder that stands for an unusable file can be
            // made.
            if (!recording.settings_unusable || fs::create_directory(SETTINGS_FILE_NAME, failed))
                return {};
        }
        return Fault::of_system(FaultKind::system_error, failed.value(),
                                std::string("cannot prepare ") + SETTINGS_FILE_NAME + ": " +
                                    failed.message());
    }
    fs::path target;
    if (const Fault fault = replace_file(*recording.settings, SETTINGS_FILE_NAME, target))
        return fault.told_as("cannot write " + target.string() + ": " + fault.words());
    return {};
}

} // namespace trevlo::record
