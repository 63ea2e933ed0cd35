// The page's on-screen keys and gamepads as the game's keys: a press gives its key once,
// a held direction repeats as the window's gamepads do, and two sources holding the
// same button give one key.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "hosts/web/web_buttons.h"

namespace trevlo {
namespace {

// Drives a HeldButtons by hand with times in microseconds, so no test waits on a real clock.
// hold() sets the whole mask of buttons one source holds, an empty mask letting them go, and
// repeat() gives the repeats due by a time. Both hand their keys to a Keys object, whose count and
// contents are then checked.
constexpr std::uint32_t bit(WebButton b) {
    return 1u << static_cast<int>(b);
}

// Handed over with std::ref, so the keys land in this object even where the callee takes its sink
// by value.
struct Keys {
    std::vector<KeyText> got;
    void operator()(KeyText key) { got.push_back(key); }
};

struct Mapping {
    WebButton button;
    KeyText key;
};

TEST(WebButtons, EachButtonGivesTheKeyOfTheWindowsGamepad) {
    const Mapping mappings[] = {
        {WebButton::up, KeyText::scan_code(scan::UP)},
        {WebButton::down, KeyText::scan_code(scan::DOWN)},
        {WebButton::left, KeyText::scan_code(scan::LEFT)},
        {WebButton::right, KeyText::scan_code(scan::RIGHT)},
        {WebButton::space, KeyText::character(ch::SPACE)},
        {WebButton::enter, KeyText::character(ch::ENTER)},
        {WebButton::esc, KeyText::character(ch::ESC)},
    };
    for (const Mapping& m : mappings) {
        HeldButtons buttons;
        Keys keys;
        buttons.hold(HeldButtons::touch, bit(m.button), 0, std::ref(keys));
        ASSERT_EQ(keys.got.size(), 1u);
        EXPECT_EQ(keys.got[0], m.key);
    }
}

struct Repeats {
    std::int64_t held_for_us;
    std::size_t keys; // the press and its repeats
};

// The press is one key, the first repeat comes at 660000 and the next ones 40000 apart: 1660000
// gives 1 + 1 + 1000000 / 40000 = 27.
TEST(WebButtons, AHeldDirectionRepeatsAfter660MsThen25ASecond) {
    const Repeats table[] = {
        {659999, 1}, {660000, 2}, {699999, 2}, {700000, 3}, {1660000, 27},
    };
    for (const Repeats& r : table) {
        HeldButtons buttons;
        Keys keys;
        // Pressed at 1000 rather than 0, so a delay counted from zero instead of from the press
        // would show.
        buttons.hold(HeldButtons::touch, bit(WebButton::right), 1000, std::ref(keys));
        // A single late call must give every repeat due by then, not just one.
        buttons.repeat(1000 + r.held_for_us, std::ref(keys));
        EXPECT_EQ(keys.got.size(), r.keys) << "held for " << r.held_for_us << " us";
        for (const KeyText& key : keys.got) EXPECT_TRUE(key.is_scan(scan::RIGHT));
    }
}

TEST(WebButtons, SpaceEnterAndEscComeOnceAPress) {
    HeldButtons buttons;
    Keys keys;
    buttons.hold(HeldButtons::touch, bit(WebButton::esc), 0, std::ref(keys));
    buttons.repeat(5000000, std::ref(keys));
    // Without this release the next hold would be the same press going on, and give no key.
    buttons.hold(HeldButtons::touch, 0, 5000000, std::ref(keys));
    buttons.hold(HeldButtons::touch, bit(WebButton::esc), 5000001, std::ref(keys));
    EXPECT_EQ(keys.got.size(), 2u);
}

TEST(WebButtons, TwoSourcesHoldingAButtonHoldItOnce) {
    HeldButtons buttons;
    Keys keys;
    buttons.hold(HeldButtons::touch, bit(WebButton::left), 0, std::ref(keys));
    buttons.hold(HeldButtons::gamepads, bit(WebButton::left), 100000, std::ref(keys));
    buttons.hold(HeldButtons::touch, 0, 200000, std::ref(keys));
    EXPECT_EQ(keys.got.size(), 1u); // still held by the gamepad: no new press
    buttons.repeat(660000, std::ref(keys));
    EXPECT_EQ(keys.got.size(), 2u); // the repeat runs from the first press
    // Let go at the very moment the next repeat would fall due (660000 + 40000): the release gives
    // no key.
    buttons.hold(HeldButtons::gamepads, 0, 700000, std::ref(keys));
    buttons.repeat(2000000, std::ref(keys));
    EXPECT_EQ(keys.got.size(), 2u);
}

TEST(WebButtons, ARepeatStartsAnewAfterAPause) {
    HeldButtons buttons;
    Keys keys;
    buttons.hold(HeldButtons::gamepads, bit(WebButton::up), 0, std::ref(keys));
    // Moves the start of the delay without a new press, so the next key is due at 10660000.
    // Counted from the press at 0, the call at 10659999 would already have brought the total to
    // 251.
    buttons.restart_repeats(10000000);
    buttons.repeat(10659999, std::ref(keys));
    EXPECT_EQ(keys.got.size(), 1u);
    buttons.repeat(10660000, std::ref(keys));
    EXPECT_EQ(keys.got.size(), 2u);
}

} // namespace
} // namespace trevlo
