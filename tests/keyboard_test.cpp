// The key texts and the bounded type-ahead buffer.
#include <gtest/gtest.h>

#include "platform/keyboard.h"

namespace trevlo {
namespace {

TEST(KeyText, CharactersAndScanCodesAreTold) {
    KeyText none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.view(), "");

    KeyText enter = KeyText::character(ch::ENTER);
    // The same number 13 counts as a character here but not as a scan code, so the two kinds of
    // key can't be confused.
    EXPECT_TRUE(enter.is(13));
    EXPECT_FALSE(enter.is_scan(13));
    EXPECT_EQ(enter.view(), "\r");

    KeyText up = KeyText::scan_code(scan::UP);
    EXPECT_TRUE(up.is_scan(72));
    EXPECT_FALSE(up.is(72));
    // The explicit length 2 matters: without it the view would stop at the leading zero byte and
    // be empty. The second byte is the scan code itself, 72, which is 'H'.
    EXPECT_EQ(up.view(), std::string_view("\0H", 2));
    EXPECT_EQ(up.view().size(), 2u);

    // Scan codes above 127 survive the char they are kept in.
    EXPECT_TRUE(KeyText::scan_code(scan::F11).is_scan(133));
}

// The buffer is reached through free functions and outlives a single test, so it is emptied on
// both sides of each one.
class TypeAheadTest : public ::testing::Test {
protected:
    void SetUp() override { type_ahead_clear(); }
    void TearDown() override { type_ahead_clear(); }
};

TEST_F(TypeAheadTest, KeysComeOutOnePerPopInOrder) {
    type_ahead_push(KeyText::character('a'));
    type_ahead_push(KeyText::scan_code(scan::DOWN));
    type_ahead_push(KeyText::character('B'));
    KeyText k;
    ASSERT_TRUE(type_ahead_pop(k));
    EXPECT_TRUE(k.is('a'));
    ASSERT_TRUE(type_ahead_pop(k));
    EXPECT_TRUE(k.is_scan(scan::DOWN));
    ASSERT_TRUE(type_ahead_pop(k));
    EXPECT_TRUE(k.is('B'));
    EXPECT_FALSE(type_ahead_pop(k));
}

TEST_F(TypeAheadTest, AHeldKeyFillsTheBufferAndTheRestIsDropped) {
    // Letters repeat after 26, so push 26 is 'a' again.
    for (int i = 0; i < 40; ++i) type_ahead_push(KeyText::character(static_cast<char>('a' + i % 26)));
    EXPECT_EQ(type_ahead_count(), TYPE_AHEAD_SIZE);
    KeyText k;
    for (int i = 0; i < TYPE_AHEAD_SIZE; ++i) {
        ASSERT_TRUE(type_ahead_pop(k));
        // Matching from i = 0 shows that the oldest keys are kept and the late ones refused, not
        // overwritten.
        EXPECT_TRUE(k.is(static_cast<char>('a' + i % 26))) << i;
    }
    EXPECT_FALSE(type_ahead_pop(k));
}

TEST_F(TypeAheadTest, TheRingWrapsAroundWithoutLosingOrder) {
    KeyText k;
    // Five rounds push 55 keys, more than the 40 that overfill the buffer above, while each round
    // drains its 11 before the next.
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 11; ++i) type_ahead_push(KeyText::character(static_cast<char>('0' + i)));
        for (int i = 0; i < 11; ++i) {
            ASSERT_TRUE(type_ahead_pop(k));
            EXPECT_TRUE(k.is(static_cast<char>('0' + i)));
        }
    }
}

} // namespace
} // namespace trevlo
