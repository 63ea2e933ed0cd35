// The arithmetic rules: wrap-around, halves to even, INT and FIX, MOD's sign.
#include <gtest/gtest.h>

#include "numeric/numeric.h"

namespace trevlo {
namespace {

TEST(Numeric, StoringAFloatRoundsHalvesToTheEvenNeighbour) {
    struct Case {
        float in;
        int out;
    } cases[] = {{2.5f, 2},   {3.5f, 4},   {-2.5f, -2}, {-3.5f, -4}, {0.5f, 0},
                 {1.5f, 2},   {2.4999f, 2}, {2.5001f, 3}, {-0.5f, 0}, {12.5f, 12},
                 {13.5f, 14}, {32767.4f, 32767}};
    // Only an exact half is a tie: 2.5 goes down to 2 and 3.5 up to 4, while 2.4999 and 2.5001 go
    // to the nearer integer.
    for (auto c : cases) EXPECT_EQ(CINT(c.in), c.out) << c.in;
}

TEST(Numeric, SixteenBitValuesWrapInTwosComplement) {
    EXPECT_EQ(wrap16(32767 + 1), -32768);
    EXPECT_EQ(wrap16(-32768 - 1), 32767);
    EXPECT_EQ(wrap16(65536 + 5), 5);
    // 40000 lies above the 16-bit maximum of 32767, so it comes back 65536 lower, as -25536; CLNG
    // has the range to keep 500000 as it is.
    EXPECT_EQ(CINT(40000.0f), 40000 - 65536);
    EXPECT_EQ(CLNG(500000.0f), 500000);
}

TEST(Numeric, IntFloorsAndFixTruncates) {
    EXPECT_EQ(INT(-0.5f), -1.0f);
    EXPECT_EQ(FIX(-0.5f), 0.0f);
    EXPECT_EQ(INT(2.99f), 2.0f);
    EXPECT_EQ(FIX(-2.99f), -2.0f);
    // INT(r * n) never reaches n for r below 1.
    EXPECT_EQ(INT16(0.99999994f * 128), 127);
}

TEST(Numeric, ModKeepsTheSignOfTheDividend) {
    EXPECT_EQ(MOD(-256, 64), 0);
    // -255 is -3 * 64 - 63, so the remainder is -63; a floored modulo would give 1.
    EXPECT_EQ(MOD(-255, 64), -63);
    EXPECT_EQ(MOD(130, 64), 2);
    EXPECT_EQ(MOD(-32768, 64), 0);
}

TEST(Numeric, AToggleIsTheBitwiseComplement) {
    EXPECT_EQ(NOT(-1), 0);
    EXPECT_EQ(NOT(0), -1);
    EXPECT_EQ(NOT(NOT(5)), 5);
}

TEST(Numeric, HugeAndUndefinedValuesConvertSafely) {
    // The limits are 2 to the 62nd and its negative. C++ leaves converting an out-of-range double
    // or a NaN to an integer undefined, so these results must come from explicit handling.
    EXPECT_EQ(round_half_even(1e300), 4611686018427387904LL);
    EXPECT_EQ(round_half_even(-1e300), -4611686018427387904LL);
    EXPECT_EQ(round_half_even(std::nan("")), 0);
}

} // namespace
} // namespace trevlo
