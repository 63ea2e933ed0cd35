// The code page 437 table and a small UTF-8 reader for typed text.
#include "picture/cp437.h"

#include <array>

namespace trevlo {

namespace {
// Not in UPPER_HALF, so cp437_from_unicode gives nothing for it and a broken sequence never types
// a character.
constexpr char32_t REPLACEMENT = 0xFFFD;

// Code point of each byte 128..255, in byte order.
constexpr std::array<char32_t, 128> UPPER_HALF = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 136
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 152
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // 168
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // 184
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // 200
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // 216
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // 232
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, // 248
};

bool is_continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}
} // namespace

std::optional<std::uint8_t> cp437_from_unicode(char32_t code_point) {
    // Control codes and 0x7F fall through to the table, whose smallest value is 0x00A0, and so end
    // as nothing.
    if (code_point >= 0x20 && code_point <= 0x7E) return static_cast<std::uint8_t>(code_point);
    for (std::size_t i = 0; i < UPPER_HALF.size(); ++i) {
        // The position in the table is the byte less 128: 0x00E9 (é) stands at 2 and gives 130.
        if (UPPER_HALF[i] == code_point) return static_cast<std::uint8_t>(128 + i);
    }
    return std::nullopt;
}

// The caller must keep pos below text.size(), since the first byte is read unchecked;
// typed_character turns away an empty key first.
char32_t next_code_point(std::string_view text, std::size_t& pos) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for ASCII in the test
    // below.
    const auto lead = static_cast<unsigned char>(text[pos]);
    int length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        length = 1;
        value = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they keep length 0, as stray
        // continuation bytes do.
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    }
    // Checked before the loop, so a sequence cut off by the end of the text is not read past it.
    if (length == 0 || pos + static_cast<std::size_t>(length) > text.size()) {
        ++pos;
        return REPLACEMENT;
    }
    for (int i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
        if (!is_continuation(b)) {
            // Only the lead is skipped, so the byte that broke the sequence is read afresh: C3 41
            // gives U+FFFD, then A.
            ++pos;
            return REPLACEMENT;
        }
        // Each continuation byte adds six bits: for C3 A9, 3 << 6 | 0x29 is 0xE9.
        value = (value << 6) | (b & 0x3F);
    }
    pos += static_cast<std::size_t>(length);
    return value;
}

} // namespace trevlo
