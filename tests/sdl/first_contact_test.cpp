// A key already held when the window first has the keyboard, through the real SDL host:
// the window manager gives the new window the keyboard, and the X server repeats the key
// held since before (xdotool, through XTEST) into it, which SDL takes for a first press.
// None of it is a key of the game's until the key is let go; a key pressed meanwhile
// counts. Needs an X server with a window manager (tests/e2e/first_contact_e2e.sh); under
// a bare X server nothing gives the window the keyboard, and the test is skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "hosts/sdl/sdl_host.h"
#include "picture/screen.h"
#include "platform/keyboard.h"

namespace trevlo {
namespace {

using namespace std::chrono_literals;

bool a_window_manager_runs() {
    return std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") ==
           0;
}

class FirstContactTest : public testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
        if (!a_window_manager_runs()) GTEST_SKIP() << "no window manager gives the keyboard";
        // Held before the window is there, as a key stuck from before the game started.
        ASSERT_EQ(std::system("xdotool keydown Down"), 0);
        held_ = true;
        type_ahead_clear();
        SdlHostOptions options;
        options.focus_pause = false;
        auto opened = SdlHost::open(options);
        ASSERT_TRUE(opened.ok()) << opened.fault().words();
        host_ = std::move(opened.value());
        host_->present(screen());
    }

    void TearDown() override {
        if (held_) let_go();
        host_.reset();
    }

    void let_go() {
        EXPECT_EQ(std::system("xdotool keyup Down"), 0);
        held_ = false;
    }

    // What the host put in the type-ahead buffer while it pumped for `time`.
    std::vector<KeyText> pumped_for(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            host_->pump_events();
            host_->wait_until_us(host_->now_us() + 10000);
        }
        host_->pump_events();
        std::vector<KeyText> got;
        for (KeyText k; type_ahead_pop(k);) got.push_back(k);
        return got;
    }

    std::unique_ptr<SdlHost> host_;
    bool held_ = false;
};

const std::vector<KeyText> DOWN{KeyText::scan_code(scan::DOWN)};

TEST_F(FirstContactTest, AKeyHeldAtTheFirstFocusIsNoPressUntilLetGo) {
    // Well past the keyboard's repeat delay (660 ms): a score of repeats have come.
    EXPECT_EQ(pumped_for(1500ms), std::vector<KeyText>{});
    let_go();
    EXPECT_EQ(pumped_for(100ms), std::vector<KeyText>{});
    ASSERT_EQ(std::system("xdotool key Down"), 0);
    EXPECT_EQ(pumped_for(100ms), DOWN) << "pressed again after letting go";
}

TEST_F(FirstContactTest, AnotherKeyPressedMeanwhileCounts) {
    pumped_for(200ms); // the window has the keyboard by now
    ASSERT_EQ(std::system("xdotool key space"), 0);
    EXPECT_EQ(pumped_for(100ms), std::vector<KeyText>{KeyText::character(ch::SPACE)});
}

} // namespace
} // namespace trevlo
