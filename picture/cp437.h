// Typed text to the bytes of the PC character set (code page 437) the game prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace trevlo {

// The CP437 byte of a printable character: ASCII 32..126 as itself and the 128
// letters, signs and line pieces of bytes 128..255 (é 130, £ 156, ¥ 157, ...).
// Anything else gives nothing, the symbols CP437 shows for bytes 1..31 and 127
// too: those bytes are keys to the game (Ctrl+A is 1, Backspace 8, Esc 27).
std::optional<std::uint8_t> cp437_from_unicode(char32_t code_point);

// The code point of the UTF-8 sequence at text[pos]; pos moves past it. A byte
// that starts no valid sequence gives U+FFFD and moves pos by one.
char32_t next_code_point(std::string_view text, std::size_t& pos);

} // namespace trevlo
