// The window's key presses as the game polls them: control characters, PC scan
// codes, and nothing for the keys whose characters arrive as text.
#include <gtest/gtest.h>

#include "hosts/sdl/sdl_keys.h"

namespace trevlo {
namespace {

struct Press {
    SDL_Keycode key;
    std::uint16_t modifiers;
    KeyText expected;
};

KeyText character(char c) {
    return KeyText::character(c);
}
KeyText scan_code(std::uint8_t code) {
    return KeyText::scan_code(code);
}

TEST(SdlKeys, KeysWithoutACharacterGiveTheirPcCodes) {
    const Press presses[] = {
        {SDLK_UP, KMOD_NONE, scan_code(72)},
        {SDLK_LEFT, KMOD_NONE, scan_code(75)},
        {SDLK_RIGHT, KMOD_NONE, scan_code(77)},
        {SDLK_DOWN, KMOD_NONE, scan_code(80)},
        {SDLK_F1, KMOD_NONE, scan_code(59)},
        {SDLK_F10, KMOD_NONE, scan_code(68)},
        {SDLK_F11, KMOD_NONE, scan_code(133)},
        {SDLK_HOME, KMOD_NONE, scan_code(71)},
        {SDLK_PAGEUP, KMOD_NONE, scan_code(73)},
        {SDLK_END, KMOD_NONE, scan_code(79)},
        {SDLK_PAGEDOWN, KMOD_NONE, scan_code(81)},
        {SDLK_INSERT, KMOD_NONE, scan_code(82)},
        {SDLK_DELETE, KMOD_NONE, scan_code(83)},
        {SDLK_BACKSPACE, KMOD_NONE, character(8)},
        {SDLK_TAB, KMOD_NONE, character(9)},
        {SDLK_RETURN, KMOD_NONE, character(13)},
        {SDLK_KP_ENTER, KMOD_NUM, character(13)},
        {SDLK_ESCAPE, KMOD_NONE, character(27)},
        // A held Shift changes none of them.
        {SDLK_DOWN, KMOD_LSHIFT, scan_code(80)},
        {SDLK_ESCAPE, KMOD_RSHIFT, character(27)},
    };
    for (const Press& p : presses) {
        auto key = key_from_sdl(p.key, p.modifiers);
        ASSERT_TRUE(key.has_value()) << SDL_Keycode(p.key);
        EXPECT_EQ(*key, p.expected) << SDL_Keycode(p.key);
    }
}

TEST(SdlKeys, CtrlWithALetterIsItsControlCode) {
    const Press presses[] = {
        {SDLK_a, KMOD_LCTRL, character(1)},
        {SDLK_c, KMOD_RCTRL, character(3)},
        {SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, character(26)},
    };
    for (const Press& p : presses) {
        auto key = key_from_sdl(p.key, p.modifiers);
        ASSERT_TRUE(key.has_value()) << SDL_Keycode(p.key);
        EXPECT_EQ(*key, p.expected) << SDL_Keycode(p.key);
    }
}

TEST(SdlKeys, TheKeypadMovesOnlyWithNumLockOff) {
    EXPECT_EQ(key_from_sdl(SDLK_KP_8, KMOD_NONE), scan_code(scan::UP));
    EXPECT_EQ(key_from_sdl(SDLK_KP_2, KMOD_NONE), scan_code(scan::DOWN));
    EXPECT_EQ(key_from_sdl(SDLK_KP_PERIOD, KMOD_NONE), scan_code(scan::DELETE));
    // With Num Lock on the digit comes as text input; a key here would double it.
    EXPECT_FALSE(key_from_sdl(SDLK_KP_8, KMOD_NUM).has_value());
    EXPECT_FALSE(key_from_sdl(SDLK_KP_PERIOD, KMOD_NUM).has_value());
}

TEST(SdlKeys, PrintableKeysAndTheHostsOwnGiveNoKey) {
    // Letters, digits, punctuation and Space arrive as text input instead; F12
    // is the quick exit, never a key; Ctrl+Alt is AltGr, whose text comes as input.
    const SDL_Keycode printable[] = {SDLK_a,     SDLK_z,     SDLK_0,    SDLK_9,  SDLK_SPACE,
                                     SDLK_MINUS, SDLK_QUOTE, SDLK_KP_5, SDLK_F12};
    for (SDL_Keycode key : printable) {
        EXPECT_FALSE(key_from_sdl(key, KMOD_NONE).has_value()) << key;
        EXPECT_FALSE(key_from_sdl(key, KMOD_LSHIFT).has_value()) << key;
    }
    EXPECT_FALSE(key_from_sdl(SDLK_q, KMOD_LCTRL | KMOD_LALT).has_value());
    EXPECT_FALSE(key_from_sdl(SDLK_LCTRL, KMOD_LCTRL).has_value());
    EXPECT_FALSE(key_from_sdl(SDLK_LSHIFT, KMOD_LSHIFT).has_value());
}

} // namespace
} // namespace trevlo
