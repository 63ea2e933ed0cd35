// Gamepads through the real SDL host, with SDL's virtual joystick as the pad: the
// buttons, the d-pad and the stick give the game's keys in order, held directions
// repeat, and pads come and go. Needs an X server (tests/e2e/sdl_host_e2e.sh).
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "hosts/sdl/sdl_host.h"
#include "picture/screen.h"
#include "platform/keyboard.h"

namespace trevlo {
namespace {

KeyText space() {
    return KeyText::character(ch::SPACE);
}
KeyText esc() {
    return KeyText::character(ch::ESC);
}
KeyText enter() {
    return KeyText::character(ch::ENTER);
}
KeyText arrow(std::uint8_t code) {
    return KeyText::scan_code(code);
}

class GamepadTest : public testing::Test {
  protected:
    void SetUp() override {
        open_host();
        ASSERT_TRUE(host_);
        // The host takes up the pads once the first picture is shown, as the title is.
        host_->present(screen());
        plug_in_pad();
        keys(); // the host sees the pad arrive
    }

    void open_host() {
        // Under a bare X server nothing gives the window the keyboard, and SDL holds
        // back pad events from a window without it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        type_ahead_clear();
        auto opened = SdlHost::open();
        ASSERT_TRUE(opened.ok()) << opened.fault().words();
        host_ = std::move(opened.value());
    }

    void plug_in_pad() {
        index_ = attach_pad();
        ASSERT_GE(index_, 0) << SDL_GetError();
        pad_ = SDL_JoystickOpen(index_);
        ASSERT_NE(pad_, nullptr) << SDL_GetError();
    }

    void TearDown() override {
        if (pad_ != nullptr) SDL_JoystickClose(pad_);
        host_.reset();
    }

    static int attach_pad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        return SDL_JoystickAttachVirtualEx(&desc);
    }

    // What the host put in the type-ahead buffer at its next pump.
    std::vector<KeyText> keys() {
        host_->pump_events();
        std::vector<KeyText> out;
        KeyText k;
        while (type_ahead_pop(k)) out.push_back(k);
        return out;
    }

    std::vector<KeyText> press_and_release(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(pad_, button, SDL_PRESSED);
        std::vector<KeyText> got = keys();
        SDL_JoystickSetVirtualButton(pad_, button, SDL_RELEASED);
        for (const KeyText& k : keys()) got.push_back(k);
        return got;
    }

    std::vector<KeyText> move_stick(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(pad_, axis, value);
        return keys();
    }

    std::unique_ptr<SdlHost> host_;
    int index_ = -1;
    SDL_Joystick* pad_ = nullptr;
};

TEST_F(GamepadTest, ButtonsDpadAndStickGiveTheKeysInOrder) {
    std::vector<KeyText> got;
    auto add = [&got](const std::vector<KeyText>& more) {
        got.insert(got.end(), more.begin(), more.end());
    };
    add(press_and_release(SDL_CONTROLLER_BUTTON_A));
    add(press_and_release(SDL_CONTROLLER_BUTTON_B));
    add(press_and_release(SDL_CONTROLLER_BUTTON_START));
    add(press_and_release(SDL_CONTROLLER_BUTTON_BACK));
    add(press_and_release(SDL_CONTROLLER_BUTTON_DPAD_UP));
    add(press_and_release(SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    add(press_and_release(SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    add(press_and_release(SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
    add(press_and_release(SDL_CONTROLLER_BUTTON_X)); // no key of the game
    add(move_stick(SDL_CONTROLLER_AXIS_LEFTX, -32768));
    add(move_stick(SDL_CONTROLLER_AXIS_LEFTX, -20000)); // still held: nothing new
    add(move_stick(SDL_CONTROLLER_AXIS_LEFTX, 0));
    add(move_stick(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    add(move_stick(SDL_CONTROLLER_AXIS_LEFTX, 0));
    add(move_stick(SDL_CONTROLLER_AXIS_LEFTY, -32768));
    add(move_stick(SDL_CONTROLLER_AXIS_LEFTY, 0));
    add(move_stick(SDL_CONTROLLER_AXIS_LEFTY, 32767));
    add(move_stick(SDL_CONTROLLER_AXIS_LEFTY, 0));
    add(move_stick(SDL_CONTROLLER_AXIS_RIGHTX, 32767)); // the right stick does nothing
    const std::vector<KeyText> expected = {space(),           esc(),
                                           enter(),           esc(),
                                           arrow(scan::UP),   arrow(scan::DOWN),
                                           arrow(scan::LEFT), arrow(scan::RIGHT),
                                           arrow(scan::LEFT), arrow(scan::RIGHT),
                                           arrow(scan::UP),   arrow(scan::DOWN)};
    EXPECT_EQ(got, expected);
}

TEST_F(GamepadTest, AHeldDirectionRepeatsAsAHeldKey) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_PRESSED);
    EXPECT_EQ(keys(), std::vector<KeyText>{arrow(scan::RIGHT)});
    std::this_thread::sleep_for(milliseconds(400));
    EXPECT_TRUE(keys().empty()) << "a repeat before the delay";
    std::this_thread::sleep_until(start + milliseconds(900));
    const std::vector<KeyText> repeats = keys();
    const auto held_us = duration_cast<microseconds>(steady_clock::now() - start).count();
    const auto due = (held_us - HELD_KEY_REPEAT_DELAY_US) / HELD_KEY_REPEAT_INTERVAL_US + 1;
    EXPECT_GE(repeats.size(), 5u); // 660, 700, ..., 820 ms at least
    EXPECT_LE(static_cast<std::int64_t>(repeats.size()), due);
    for (const KeyText& k : repeats) EXPECT_EQ(k, arrow(scan::RIGHT));
    SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_RELEASED);
    keys();
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_TRUE(keys().empty()) << "a repeat after letting go";
}

TEST_F(GamepadTest, PadsComeAndGo) {
    SDL_JoystickClose(pad_);
    pad_ = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(index_), 0) << SDL_GetError();
    EXPECT_TRUE(keys().empty());
    index_ = attach_pad();
    ASSERT_GE(index_, 0) << SDL_GetError();
    pad_ = SDL_JoystickOpen(index_);
    ASSERT_NE(pad_, nullptr);
    keys();
    EXPECT_EQ(press_and_release(SDL_CONTROLLER_BUTTON_A), std::vector<KeyText>{space()});
}

// A pad plugged in before the game starts: the host takes it up with the first picture.
class GamepadAtStartTest : public GamepadTest {
  protected:
    void SetUp() override {
        open_host();
        ASSERT_TRUE(host_);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        plug_in_pad();
        EXPECT_TRUE(keys().empty());
        host_->present(screen());
        keys();
    }
};

TEST_F(GamepadAtStartTest, APadPluggedInBeforeTheTitleIsTakenUp) {
    EXPECT_EQ(press_and_release(SDL_CONTROLLER_BUTTON_A), std::vector<KeyText>{space()});
}

} // namespace
} // namespace trevlo
