// The page's on-screen keys and the browser's gamepads as the game's keys, with the
// window's gamepad mapping and repeat: Up, Down, Left and Right repeat while held (after
// 660 ms, then 25 a second), as a held arrow key does; Space, Enter and Esc come once a
// press, so a thumb resting on Esc does not leave the game.
#pragma once

#include <array>
#include <cstdint>

#include "platform/keyboard.h"

namespace trevlo {

// The page numbers its buttons so (hosts/web/web_host.js): bit 1 << button of a mask.
enum class WebButton { up, down, left, right, space, enter, esc };
constexpr int WEB_BUTTON_COUNT = 7;
constexpr int WEB_DIRECTION_COUNT = 4; // the first four repeat

inline KeyText web_button_key(int button) {
    switch (static_cast<WebButton>(button)) {
    case WebButton::up:
        return KeyText::scan_code(scan::UP);
    case WebButton::down:
        return KeyText::scan_code(scan::DOWN);
    case WebButton::left:
        return KeyText::scan_code(scan::LEFT);
    case WebButton::right:
        return KeyText::scan_code(scan::RIGHT);
    case WebButton::space:
        return KeyText::character(ch::SPACE);
    case WebButton::enter:
        return KeyText::character(ch::ENTER);
    case WebButton::esc:
        return KeyText::character(ch::ESC);
    }
    return {};
}

// Buttons held by the touch controls and by the gamepads: a button gives its key when
// it starts being held by either, and a direction repeats for as long as either holds it.
class HeldButtons {
  public:
    enum Source { touch, gamepads };

    // The buttons SOURCE holds now, a bit each; PUSH takes each key that results.
    template <class Push>
    void hold(Source source, std::uint32_t mask, std::int64_t now, Push push) {
        const std::uint32_t before = held();
        held_[source] = mask & ALL;
        const std::uint32_t pressed = held() & ~before;
        for (int b = 0; b < WEB_BUTTON_COUNT; ++b) {
            if ((pressed & bit(b)) == 0) continue;
            push(web_button_key(b));
            if (b < WEB_DIRECTION_COUNT) next_repeat_us_[index(b)] = now + HELD_KEY_REPEAT_DELAY_US;
        }
    }

    // Repeats due since the last call all arrive, as a held key's would have.
    template <class Push> void repeat(std::int64_t now, Push push) {
        const std::uint32_t mask = held();
        for (int d = 0; d < WEB_DIRECTION_COUNT; ++d) {
            if ((mask & bit(d)) == 0) continue;
            for (std::int64_t& next = next_repeat_us_[index(d)]; next <= now;
                 next += HELD_KEY_REPEAT_INTERVAL_US)
                push(web_button_key(d));
        }
    }

    // After a pause a direction held through it starts its repeat anew.
    void restart_repeats(std::int64_t now) {
        for (std::int64_t& next : next_repeat_us_) next = now + HELD_KEY_REPEAT_DELAY_US;
    }

    std::uint32_t held() const { return held_[touch] | held_[gamepads]; }

  private:
    static constexpr std::uint32_t ALL = (1u << WEB_BUTTON_COUNT) - 1;
    static constexpr std::uint32_t bit(int b) { return 1u << b; }
    static constexpr std::size_t index(int b) { return static_cast<std::size_t>(b); }
    std::array<std::uint32_t, 2> held_{};
    std::array<std::int64_t, WEB_DIRECTION_COUNT> next_repeat_us_{};
};

} // namespace trevlo
