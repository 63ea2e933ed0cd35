// Parsing key scripts: named keys, single characters, Ctrl with a letter.
#include "record/key_script.h"

#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace trevlo::record {

namespace {
// One row serves both directions, so a name that parse_key_name reads is the name key_name writes
// back for that key.
struct NamedKey {
    std::string_view name;
    bool scan;
    std::uint8_t code;
};

// The count in the type must match the rows: one too many leaves a row with an empty name, which a
// script line without a key would then match. F12 is absent because parse_key_name turns it into a
// quick exit, not a key.
constexpr std::array<NamedKey, 26> NAMED_KEYS = {{
    {"Up", true, scan::UP},
    {"Down", true, scan::DOWN},
    {"Left", true, scan::LEFT},
    {"Right", true, scan::RIGHT},
    {"Home", true, scan::HOME},
    {"End", true, scan::END},
    {"PgUp", true, scan::PAGE_UP},
    {"PgDn", true, scan::PAGE_DOWN},
    {"Ins", true, scan::INSERT},
    {"Del", true, scan::DELETE},
    {"F1", true, scan::F1},
    {"F2", true, scan::F2},
    {"F3", true, scan::F3},
    {"F4", true, scan::F4},
    {"F5", true, scan::F5},
    {"F6", true, scan::F6},
    {"F7", true, scan::F7},
    {"F8", true, scan::F8},
    {"F9", true, scan::F9},
    {"F10", true, scan::F10},
    {"F11", true, scan::F11},
    {"Enter", false, ch::ENTER},
    {"Esc", false, ch::ESC},
    {"Space", false, ch::SPACE},
    {"Backspace", false, ch::BACKSPACE},
    {"Tab", false, ch::TAB},
}};

// The result is a view into the caller's text, valid only as long as that text. Dropping a
// trailing '\r' lets scripts with Windows line ends parse alike.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}
} // namespace

// Tries the forms in turn and returns at the first that fits. Table names are case-sensitive. For
// a quick exit only `kind` is set, and `key` stays as it was.
bool parse_key_name(std::string_view name, ScriptedKey& out) {
    out.kind = ScriptedKey::Kind::key;
    if (name == "F12" || name == "Close") {
        out.kind = ScriptedKey::Kind::quick_exit;
        return true;
    }
    for (const NamedKey& k : NAMED_KEYS) {
        if (k.name != name) continue;
        out.key =
            k.scan ? KeyText::scan_code(k.code) : KeyText::character(static_cast<char>(k.code));
        return true;
    }
    if (name.size() == 6 && name.substr(0, 5) == "Ctrl+" &&
        std::isalpha(static_cast<unsigned char>(name[5]))) {
        // Either case gives the same control code: "Ctrl+c" becomes 'C' - 'A' + 1 = 3.
        int letter = std::toupper(static_cast<unsigned char>(name[5]));
        out.key = KeyText::character(static_cast<char>(letter - 'A' + 1)); // Ctrl+A is 1
        return true;
    }
    if (name.size() == 1 && name[0] > ' ' && name[0] < 127) {
        out.key = KeyText::character(name[0]);
        return true;
    }
    for (bool scan_code : {false, true}) {
        const std::string_view prefix = scan_code ? "Scan+" : "Char+";
        if (!name.starts_with(prefix)) continue;
        const std::string_view digits = name.substr(prefix.size());
        unsigned code = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
        // The whole rest must be a decimal number in one byte: "Char+300" is refused here, since
        // the cast below would turn it into 44.
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
            code > 255)
            return false;
        const auto byte = static_cast<std::uint8_t>(code);
        out.key =
            scan_code ? KeyText::scan_code(byte) : KeyText::character(static_cast<char>(byte));
        return true;
    }
    return false;
}

// The table is searched first, so a control code with a name of its own gets that name and not its
// Ctrl form.
std::string key_name(const KeyText& key) {
    for (const NamedKey& k : NAMED_KEYS) {
        const KeyText named =
            k.scan ? KeyText::scan_code(k.code) : KeyText::character(static_cast<char>(k.code));
        if (named == key) return std::string(k.name);
    }
    // A two-byte key carries its scan code in the second byte, after a zero.
    const auto code = static_cast<std::uint8_t>(key.length == 2 ? key.bytes[1] : key.bytes[0]);
    if (key.length == 2 && key.bytes[0] == 0) return "Scan+" + std::to_string(code);
    if (key.length == 1 && code >= 1 && code <= 26)
        return std::string("Ctrl+") + static_cast<char>('A' + code - 1);
    if (key.length == 1 && code > ' ' && code < 127) return std::string(1, static_cast<char>(code));
    // What no other form can write, such as character 200, becomes "Char+200", which
    // parse_key_name reads back.
    return "Char+" + std::to_string(code);
}

// Appends to `keys` and stops at the first bad line, leaving the keys of the lines before it in
// place. Blank and comment lines count towards the line number in the message.
Fault parse_key_script(std::istream& in, std::vector<ScriptedKey>& keys) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string_view s = trim(line);
        if (s.empty() || s.front() == '#') continue;
        // With no gap the whole line is the poll number and the name is empty, which ends as an
        // unknown key.
        std::size_t gap = s.find_first_of(" \t");
        std::string_view pass = s.substr(0, gap);
        std::string_view name = gap == std::string_view::npos ? "" : trim(s.substr(gap));
        ScriptedKey key;
        auto [end, ec] = std::from_chars(pass.data(), pass.data() + pass.size(), key.poll);
        const std::string at = "line " + std::to_string(number) + ": ";
        // from_chars stops quietly at the first non-digit, so the end check is what refuses "12x".
        if (ec != std::errc() || end != pass.data() + pass.size() || key.poll < 1)
            return Fault(FaultKind::other,
                         at + "\"" + std::string(pass) + "\" is no poll number (1 or more)");
        if (!parse_key_name(name, key))
            return Fault(FaultKind::other, at + "unknown key \"" + std::string(name) + "\"");
        // Equal numbers pass, so several keys may share a poll in script order: 5, 5, 9 is
        // accepted, 9 then 5 is not.
        if (!keys.empty() && key.poll < keys.back().poll)
            return Fault(FaultKind::other, at + "poll numbers must not go back");
        keys.push_back(key);
    }
    return {};
}

} // namespace trevlo::record
