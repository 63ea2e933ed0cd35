// SDL key presses to the keys the game polls: control characters and PC scan codes.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <optional>

#include "platform/key_tables.h"
#include "platform/keyboard.h"

namespace trevlo {

namespace sdl_keys {
using KeyCode = trevlo::KeyCode<SDL_Keycode>;

constexpr KeyCode CHARACTERS[] = {
    {SDLK_BACKSPACE, ch::BACKSPACE}, {SDLK_TAB, ch::TAB},    {SDLK_RETURN, ch::ENTER},
    {SDLK_KP_ENTER, ch::ENTER},      {SDLK_ESCAPE, ch::ESC},
};

constexpr KeyCode SCAN_CODES[] = {
    {SDLK_UP, scan::UP},         {SDLK_LEFT, scan::LEFT},
    {SDLK_RIGHT, scan::RIGHT},   {SDLK_DOWN, scan::DOWN},
    {SDLK_HOME, scan::HOME},     {SDLK_PAGEUP, scan::PAGE_UP},
    {SDLK_END, scan::END},       {SDLK_PAGEDOWN, scan::PAGE_DOWN},
    {SDLK_INSERT, scan::INSERT}, {SDLK_DELETE, scan::DELETE},
    {SDLK_F1, scan::F1},         {SDLK_F2, scan::F2},
    {SDLK_F3, scan::F3},         {SDLK_F4, scan::F4},
    {SDLK_F5, scan::F5},         {SDLK_F6, scan::F6},
    {SDLK_F7, scan::F7},         {SDLK_F8, scan::F8},
    {SDLK_F9, scan::F9},         {SDLK_F10, scan::F10},
    {SDLK_F11, scan::F11},
};

// With Num Lock off the keypad moves, as on a PC; with it on its digits arrive as text.
constexpr KeyCode KEYPAD_MOVES[] = {
    {SDLK_KP_8, scan::UP},          {SDLK_KP_4, scan::LEFT},      {SDLK_KP_6, scan::RIGHT},
    {SDLK_KP_2, scan::DOWN},        {SDLK_KP_7, scan::HOME},      {SDLK_KP_9, scan::PAGE_UP},
    {SDLK_KP_1, scan::END},         {SDLK_KP_3, scan::PAGE_DOWN}, {SDLK_KP_0, scan::INSERT},
    {SDLK_KP_PERIOD, scan::DELETE},
};

template <std::size_t N>
constexpr std::optional<std::uint8_t> find(const KeyCode (&table)[N], SDL_Keycode key) {
    return find_key_code(table, key);
}
} // namespace sdl_keys

// The key one SDL key press gives the game, if any. Printable keys give none
// here: their characters come as text input, so a key is never queued twice.
// Ctrl with a letter is its control code 1..26 (Ctrl with Alt is AltGr on some
// layouts and is left to text input). F12 and Alt+Enter are the host's own and
// are taken before this.
inline std::optional<KeyText> key_from_sdl(SDL_Keycode key, std::uint16_t modifiers) {
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    const bool alt = (modifiers & KMOD_ALT) != 0;
    if (ctrl && !alt && key >= SDLK_a && key <= SDLK_z)
        return ctrl_letter_key(static_cast<int>(key - SDLK_a));
    if (auto c = sdl_keys::find(sdl_keys::CHARACTERS, key))
        return KeyText::character(static_cast<char>(*c));
    if (auto s = sdl_keys::find(sdl_keys::SCAN_CODES, key)) return KeyText::scan_code(*s);
    if ((modifiers & KMOD_NUM) == 0) {
        if (auto s = sdl_keys::find(sdl_keys::KEYPAD_MOVES, key)) return KeyText::scan_code(*s);
    }
    return std::nullopt;
}

} // namespace trevlo
