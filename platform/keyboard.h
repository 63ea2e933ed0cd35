// Keys as the game sees them: empty, one character, or code 0 plus a PC scan code;
// the bounded type-ahead buffer the hosts fill and the key poll empties.
#pragma once

#include <cstdint>
#include <string_view>

namespace trevlo {

// Scan codes of the keys that have no character.
namespace scan {
constexpr std::uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66,
                       F9 = 67, F10 = 68, F11 = 133, F12 = 134;
constexpr std::uint8_t HOME = 71, UP = 72, PAGE_UP = 73, LEFT = 75, RIGHT = 77, END = 79, DOWN = 80,
                       PAGE_DOWN = 81, INSERT = 82, DELETE = 83;
} // namespace scan

// Characters the game gives a meaning.
namespace ch {
constexpr char BACKSPACE = 8, TAB = 9, ENTER = 13, ESC = 27, SPACE = 32;
}

// The text of one key poll: 0, 1 or 2 bytes.
struct KeyText {
    std::uint8_t length = 0;
    char bytes[2]{};

    static KeyText character(char c) { return KeyText{1, {c, 0}}; }
    static KeyText scan_code(std::uint8_t code) { return KeyText{2, {0, static_cast<char>(code)}}; }

    bool empty() const { return length == 0; }
    bool is(char c) const { return length == 1 && bytes[0] == c; }
    bool is_scan(std::uint8_t code) const {
        return length == 2 && bytes[0] == 0 && static_cast<std::uint8_t>(bytes[1]) == code;
    }
    std::string_view view() const { return {bytes, length}; }
    bool operator==(const KeyText& o) const { return view() == o.view(); }
};

// What a host holds for a key (a gamepad's direction, the page's touch arrows) repeats
// as a held key does under X: after 660 ms, then 25 times a second.
constexpr std::int64_t HELD_KEY_REPEAT_DELAY_US = 660000;
constexpr std::int64_t HELD_KEY_REPEAT_INTERVAL_US = 40000;

// Keys waiting to be polled, oldest first. When full, new keys are dropped, as a
// PC keyboard buffer drops them.
constexpr int TYPE_AHEAD_SIZE = 16;

void type_ahead_push(KeyText key);
bool type_ahead_pop(KeyText& key);
int type_ahead_count();
void type_ahead_clear();

} // namespace trevlo
