// Typed text to PC character bytes: the code page 437 table and the UTF-8 reader.
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "picture/cp437.h"

namespace trevlo {
namespace {

struct Mapping {
    char32_t code_point;
    int byte; // -1: dropped
};

TEST(Cp437, PrintableCharactersMapToTheirPcBytes) {
    const Mapping cases[] = {
        {U' ', 32},  {U'A', 65},  {U'z', 122}, {U'~', 126}, {U'\'', 39}, {U'Ç', 128}, {U'ü', 129},
        {U'é', 130}, {U'Ä', 142}, {U'Ö', 153}, {U'Ü', 154}, {U'£', 156}, {U'¥', 157}, {U'ñ', 164},
        {U'¿', 168}, {U'½', 171}, {U'░', 176}, {U'─', 196}, {U'█', 219}, {U'ß', 225}, {U'π', 227},
        {U'µ', 230}, {U'∞', 236}, {U'±', 241}, {U'°', 248}, {U'²', 253}, {U'■', 254}, {0x00A0, 255},
    };
    for (const Mapping& m : cases) {
        auto byte = cp437_from_unicode(m.code_point);
        ASSERT_TRUE(byte.has_value()) << "U+" << std::hex << static_cast<int>(m.code_point);
        EXPECT_EQ(*byte, m.byte) << "U+" << std::hex << static_cast<int>(m.code_point);
    }
}

TEST(Cp437, CharactersOutsideThePcSetAndControlCodesAreDropped) {
    // The euro sign and Ł are not in the PC set; the smiley and the house are
    // shown for bytes 1 and 127, which the game reads as keys, not as text.
    const char32_t dropped[] = {0x0000, 0x0001, 0x0008, 0x000D, 0x001B, 0x007F,  0x0080,
                                0x009F, U'€',   U'Ł',   U'☺',   U'⌂',   0x1F600, 0xFFFD};
    for (char32_t c : dropped) {
        EXPECT_FALSE(cp437_from_unicode(c).has_value()) << "U+" << std::hex << static_cast<int>(c);
    }
}

TEST(Cp437, EveryPrintableByteHasExactlyOneCodePoint) {
    // A typo in the table shows as a byte reached twice and another never.
    std::array<int, 256> hits{};
    for (char32_t c = 0; c < 0x30000; ++c) {
        if (auto byte = cp437_from_unicode(c)) ++hits[*byte];
    }
    for (int b = 0; b < 256; ++b) EXPECT_EQ(hits[b], b >= 32 && b != 127 ? 1 : 0) << "byte " << b;
}

TEST(Utf8, CodePointsAreReadInTurn) {
    std::string_view text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"; // a é € 😀 z
    const char32_t expected[] = {U'a', U'é', U'€', 0x1F600, U'z'};
    std::size_t pos = 0;
    for (char32_t c : expected) {
        ASSERT_LT(pos, text.size());
        EXPECT_EQ(next_code_point(text, pos), c);
    }
    EXPECT_EQ(pos, text.size());
}

TEST(Utf8, BrokenSequencesGiveTheReplacementAndMoveOn) {
    struct Case {
        std::string_view text;
        char32_t first;
        std::size_t pos_after;
    };
    const Case cases[] = {
        {"\x80z", 0xFFFD, 1},    // a lone continuation byte
        {"\xC3z", 0xFFFD, 1},    // a lead byte without its continuation
        {"\xE2\x82", 0xFFFD, 1}, // cut off at the end
        {"\xC0\x80", 0xFFFD, 1}, // an overlong form of NUL
        {"\xF8\x88", 0xFFFD, 1}, // no such lead byte
    };
    for (const Case& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(next_code_point(c.text, pos), c.first);
        EXPECT_EQ(pos, c.pos_after);
    }
}

} // namespace
} // namespace trevlo
