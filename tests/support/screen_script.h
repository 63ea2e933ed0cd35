// Keys for the tests of the menu's screens, and a script that hands them to the headless
// host one pass after another.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "hosts/headless/headless_host.h"
#include "platform/keyboard.h"
#include "support/headless_fixture.h"

namespace trevlo::testing {

namespace keys {
inline const KeyText UP = KeyText::scan_code(scan::UP);
inline const KeyText DOWN = KeyText::scan_code(scan::DOWN);
inline const KeyText LEFT = KeyText::scan_code(scan::LEFT);
inline const KeyText RIGHT = KeyText::scan_code(scan::RIGHT);
inline const KeyText F1 = KeyText::scan_code(scan::F1);
inline const KeyText ENTER = KeyText::character(ch::ENTER);
inline const KeyText ESC = KeyText::character(ch::ESC);
inline const KeyText SPACE = KeyText::character(ch::SPACE);
inline const KeyText TAB = KeyText::character(ch::TAB);
inline const KeyText BACKSPACE = KeyText::character(ch::BACKSPACE);
} // namespace keys

// Keys at successive polls, one per pass. A key that arrives before poll n is acted on in
// the pass after that poll, so the picture presented at poll n + 1 shows what it did.
class KeyScript {
  public:
    explicit KeyScript(HeadlessHost& host) : host_(host) {}

    // Returns the poll whose picture shows the key's effect.
    std::int64_t press(KeyText key) {
        host_.key_before_poll(next_, key);
        return ++next_;
    }
    std::int64_t type(std::string_view text) {
        for (char c : text) press(KeyText::character(c));
        return next_;
    }
    // A pass without a key; returns the poll of the pass after it.
    std::int64_t wait() { return ++next_; }
    // F12 at the next poll: the picture of that poll is presented, then the program ends.
    std::int64_t f12() {
        host_.quick_exit_before_poll(next_);
        return next_;
    }
    // The next poll that gets no key unless one is pressed.
    std::int64_t next_poll() const { return next_; }

    // From the main menu's first pass, with the selector on item 1: Down to the item and
    // Enter. Returns the poll that presents the chosen screen's first picture.
    std::int64_t choose_menu_item(int item) {
        for (int i = 1; i < item; ++i) press(keys::DOWN);
        return press(keys::ENTER);
    }

  private:
    HeadlessHost& host_;
    std::int64_t next_ = 1;
};

// The main menu's items for the screens.
constexpr int HIGH_SCORES_ITEM = 2, OPTIONS_ITEM = 3, HELP_ITEM = 4;

// A headless test with a key script for its host.
class ScreenTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        script_.emplace(*host_);
    }
    KeyScript& keys() { return *script_; }

  private:
    std::optional<KeyScript> script_;
};

} // namespace trevlo::testing
