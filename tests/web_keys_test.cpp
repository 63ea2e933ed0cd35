// The page's key presses as the game polls them: the same keys as the window's, from
// the browser's key values and codes.
#include <gtest/gtest.h>

#include "hosts/web/web_keys.h"

namespace trevlo {
namespace {

using Kind = WebKeyPress::Kind;

struct Press {
    DomKeyDown down;
    KeyText expected;
};

KeyText character(char c) {
    return KeyText::character(c);
}
KeyText scan_code(std::uint8_t code) {
    return KeyText::scan_code(code);
}

DomKeyDown plain(std::string_view key, std::string_view code = "") {
    return {key, code};
}
DomKeyDown with_ctrl(std::string_view key, std::string_view code) {
    return {key, code, true};
}

TEST(WebKeys, EveryKeyOfTheWindowGivesTheSameKey) {
    const Press presses[] = {
        {plain("ArrowUp", "ArrowUp"), scan_code(72)},
        {plain("ArrowLeft", "ArrowLeft"), scan_code(75)},
        {plain("ArrowRight", "ArrowRight"), scan_code(77)},
        {plain("ArrowDown", "ArrowDown"), scan_code(80)},
        {plain("Home"), scan_code(71)},
        {plain("PageUp"), scan_code(73)},
        {plain("End"), scan_code(79)},
        {plain("PageDown"), scan_code(81)},
        {plain("Insert"), scan_code(82)},
        {plain("Delete"), scan_code(83)},
        {plain("F1"), scan_code(59)},
        {plain("F10"), scan_code(68)},
        {plain("F11"), scan_code(133)},
        {plain("Backspace"), character(8)},
        {plain("Tab"), character(9)},
        {plain("Enter", "Enter"), character(13)},
        {plain("Enter", "NumpadEnter"), character(13)},
        {plain("Escape"), character(27)},
        // The keypad with Num Lock off moves; with it on, its digits are typed.
        {plain("ArrowUp", "Numpad8"), scan_code(72)},
        {plain("Delete", "NumpadDecimal"), scan_code(83)},
        {plain("8", "Numpad8"), character('8')},
        // Typed characters, Space among them, as their PC bytes.
        {plain(" ", "Space"), character(' ')},
        {plain("a", "KeyA"), character('a')},
        {plain("Q", "KeyQ"), character('Q')},
        {plain("~", "Backquote"), character('~')},
        {plain("\xC3\xA9", "Digit2"), character(static_cast<char>(130))}, // é
        {plain("\xC2\xA3", "Digit3"), character(static_cast<char>(156))}, // £
        // Ctrl with a letter is its control code, by the letter the layout gives or,
        // where the layout has no Latin letters, by the key's place.
        {with_ctrl("a", "KeyA"), character(1)},
        {with_ctrl("C", "KeyC"), character(3)},
        {with_ctrl("z", "KeyY"), character(26)},
        {with_ctrl("\xD1\x84", "KeyA"), character(1)}, // Cyrillic ef on the A key
        {with_ctrl("ArrowDown", "ArrowDown"), scan_code(80)},
        // AltGr (Ctrl with Alt) types what the layout gives.
        {{"@", "KeyQ", true, true}, character('@')},
    };
    for (const Press& p : presses) {
        const WebKeyPress got = web_key_press(p.down);
        EXPECT_EQ(got.kind, Kind::key) << p.down.key << " " << p.down.code;
        EXPECT_EQ(got.key, p.expected) << p.down.key << " " << p.down.code;
    }
}

TEST(WebKeys, F12AndAltEnterAreThePagesOwn) {
    EXPECT_EQ(web_key_press(plain("F12")).kind, Kind::quick_exit);
    EXPECT_EQ(web_key_press(with_ctrl("F12", "F12")).kind, Kind::quick_exit);
    EXPECT_EQ(web_key_press({"Enter", "Enter", false, true}).kind, Kind::fullscreen);
    EXPECT_EQ(web_key_press({"Enter", "NumpadEnter", false, true}).kind, Kind::fullscreen);
}

TEST(WebKeys, KeysTheGameDoesNotTakeGiveNothing) {
    const DomKeyDown presses[] = {
        plain("Shift", "ShiftLeft"),   plain("Control", "ControlLeft"),
        plain("Alt", "AltLeft"),       plain("Dead", "BracketLeft"),
        plain("Clear", "Numpad5"),     plain("CapsLock", "CapsLock"),
        plain("Unidentified"),         plain(""),
        plain("\xE2\x82\xAC", "KeyE"), // the euro sign: not in the PC character set
        with_ctrl("1", "Digit1"),      {"r", "KeyR", false, false, true}, // a system shortcut
    };
    for (const DomKeyDown& p : presses)
        EXPECT_EQ(web_key_press(p).kind, Kind::nothing) << p.key << " " << p.code;
}

} // namespace
} // namespace trevlo
