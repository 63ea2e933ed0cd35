// The keys held when the window first has the keyboard: each stays no press until let go,
// and later focus changes hold nothing back.
#include <gtest/gtest.h>

#include "hosts/sdl/held_keys.h"

namespace trevlo {
namespace {

constexpr int F12 = 96, DOWN = 116, SPACE = 65; // X keycodes of a PC keyboard

KeySet keys(std::initializer_list<int> down) {
    KeySet set;
    for (int key : down) set.set(static_cast<std::size_t>(key));
    return set;
}

TEST(HeldKeysTest, AKeyHeldAtTheFirstFocusIsNoPressUntilLetGo) {
    HeldKeys held;
    held.first_focus(keys({F12, DOWN}));
    EXPECT_TRUE(held.held_from_before(F12));
    EXPECT_TRUE(held.held_from_before(F12)) << "a repeat of it is no press either";
    EXPECT_FALSE(held.held_from_before(SPACE));
    held.released(F12);
    EXPECT_FALSE(held.held_from_before(F12)) << "pressed again after letting go";
    EXPECT_TRUE(held.held_from_before(DOWN));
    EXPECT_TRUE(held.watching());
    held.released(DOWN);
    EXPECT_FALSE(held.watching());
}

TEST(HeldKeysTest, OnlyTheFirstFocusCounts) {
    HeldKeys held;
    EXPECT_TRUE(held.watching()) << "the first focus is still to come";
    EXPECT_FALSE(held.held_from_before(F12)) << "before any focus nothing is held back";
    held.first_focus(keys({}));
    EXPECT_FALSE(held.watching());
    held.first_focus(keys({F12})); // the player's own F12, pressed in the window
    EXPECT_FALSE(held.held_from_before(F12));
}

TEST(HeldKeysTest, NumbersOutsideTheKeyboardAreNoKeys) {
    HeldKeys held;
    held.first_focus(keys({F12}));
    EXPECT_FALSE(held.held_from_before(-1));
    EXPECT_FALSE(held.held_from_before(4096));
    held.released(4096);
    EXPECT_TRUE(held.held_from_before(F12));
}

} // namespace
} // namespace trevlo
