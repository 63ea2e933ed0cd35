// What the hosts' key tables share: a host's own name of a key to the code the game
// polls, and the rule for Ctrl with a letter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/keyboard.h"

namespace trevlo {

template <class HostKey> struct KeyCode {
    HostKey key;
    std::uint8_t code;
};

template <class HostKey, std::size_t N>
constexpr std::optional<std::uint8_t> find_key_code(const KeyCode<HostKey> (&table)[N],
                                                    HostKey key) {
    for (const KeyCode<HostKey>& entry : table) {
        if (entry.key == key) return entry.code;
    }
    return std::nullopt;
}

// Ctrl with the letter `letter` (0 for A .. 25 for Z) types its control code, 1 .. 26,
// as on a PC.
inline KeyText ctrl_letter_key(int letter) {
    return KeyText::character(static_cast<char>(letter + 1));
}

} // namespace trevlo
