// A web page's key presses (keydown: the key's value and its code) to what the game
// polls, and the presses the page keeps for itself: F12 and Alt+Enter.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "picture/cp437.h"
#include "platform/key_tables.h"
#include "platform/keyboard.h"

namespace trevlo {

namespace web_keys {
using KeyCode = trevlo::KeyCode<std::string_view>;

// By the key's value (KeyboardEvent.key). The browser gives the keypad's moves these
// values with Num Lock off and its digits with Num Lock on, as a PC does.
constexpr KeyCode CHARACTERS[] = {
    {"Backspace", ch::BACKSPACE},
    {"Tab", ch::TAB},
    {"Enter", ch::ENTER},
    {"Escape", ch::ESC},
};

constexpr KeyCode SCAN_CODES[] = {
    {"ArrowUp", scan::UP},
    {"ArrowLeft", scan::LEFT},
    {"ArrowRight", scan::RIGHT},
    {"ArrowDown", scan::DOWN},
    {"Home", scan::HOME},
    {"PageUp", scan::PAGE_UP},
    {"End", scan::END},
    {"PageDown", scan::PAGE_DOWN},
    {"Insert", scan::INSERT},
    {"Delete", scan::DELETE},
    {"F1", scan::F1},
    {"F2", scan::F2},
    {"F3", scan::F3},
    {"F4", scan::F4},
    {"F5", scan::F5},
    {"F6", scan::F6},
    {"F7", scan::F7},
    {"F8", scan::F8},
    {"F9", scan::F9},
    {"F10", scan::F10},
    {"F11", scan::F11},
};

// The letter of a key as 0 (A) .. 25 (Z): from its value, or, where the layout's
// letters are not Latin, from its place on the keyboard (code "KeyA" .. "KeyZ").
inline std::optional<int> latin_letter(std::string_view key, std::string_view code) {
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') return key[0] - 'a';
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return key[0] - 'A';
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return code[3] - 'A';
    return std::nullopt;
}

// The byte of a key whose value is one printable character, if the PC character set has it.
inline std::optional<std::uint8_t> typed_character(std::string_view key) {
    if (key.empty()) return std::nullopt;
    std::size_t pos = 0;
    const char32_t c = next_code_point(key, pos);
    if (pos != key.size()) return std::nullopt; // a name such as "Shift" or "Dead"
    return cp437_from_unicode(c);
}
} // namespace web_keys

// What one keydown does.
struct WebKeyPress {
    enum class Kind { nothing, key, quick_exit, fullscreen };
    Kind kind = Kind::nothing;
    KeyText key;
};

struct DomKeyDown {
    std::string_view key;  // KeyboardEvent.key: "a", "A", "é", " ", "ArrowUp", "F12", ...
    std::string_view code; // KeyboardEvent.code: "KeyA", "Numpad8", ...
    bool ctrl = false, alt = false, meta = false;
};

// The same keys as the window's: F12 quits at once and Alt+Enter switches fullscreen,
// neither reaches the game; Ctrl with a letter is its control code (Ctrl with Alt is
// AltGr on some systems and types what the layout gives); the keys without a character
// give their PC codes; a printable character gives its PC byte. The system's own
// shortcuts (with Meta) are left to the browser.
inline WebKeyPress web_key_press(const DomKeyDown& press) {
    using Kind = WebKeyPress::Kind;
    if (press.key == "F12") return {Kind::quick_exit, {}};
    if (press.key == "Enter" && press.alt) return {Kind::fullscreen, {}};
    if (press.meta) return {};
    if (press.ctrl && !press.alt) {
        if (auto letter = web_keys::latin_letter(press.key, press.code))
            return {Kind::key, ctrl_letter_key(*letter)};
    }
    if (auto c = find_key_code(web_keys::CHARACTERS, press.key))
        return {Kind::key, KeyText::character(static_cast<char>(*c))};
    if (auto s = find_key_code(web_keys::SCAN_CODES, press.key))
        return {Kind::key, KeyText::scan_code(*s)};
    if (press.ctrl && !press.alt) return {};
    if (auto byte = web_keys::typed_character(press.key))
        return {Kind::key, KeyText::character(static_cast<char>(*byte))};
    return {};
}

} // namespace trevlo
