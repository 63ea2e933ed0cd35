// Keys through the real SDL host on an X server: a pump with nothing new to read skips
// SDL's own pump, so these check that no key is left behind by it, wherever the key
// waits: in the connection while the host sleeps, or in Xlib's queue, brought in with
// the X server's answer to a present. Keys come from xdotool through the XTEST
// extension, as a keyboard's would. Needs an X server (tests/e2e/sdl_host_e2e.sh).
#include <gtest/gtest.h>

#include <SDL.h>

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

constexpr std::int64_t SECOND_US = 1000000;

class EventsTest : public testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
        type_ahead_clear();
        SdlHostOptions options;
        options.focus_pause = false;
        // No pump of SDL's own comes to the rescue of a key the cheap pumps missed.
        options.full_pump_us = 3600 * SECOND_US;
        auto opened = SdlHost::open(options);
        ASSERT_TRUE(opened.ok()) << opened.fault().words();
        host_ = std::move(opened.value());
        SDL_Window* window = SDL_GetWindowFromID(1);
        ASSERT_NE(window, nullptr);
        SDL_RaiseWindow(window); // the keyboard to our window: XTEST keys go there
        settle();
    }

    void TearDown() override { host_.reset(); }

    // Takes every event there is, until a quarter of a second passes with none: the
    // window's mapping, exposure and focus are over, and every pump from now on has
    // nothing to read until a key comes.
    void settle() {
        for (int quiet = 0; quiet < 5;) {
            host_->present(screen());
            host_->pump_events();
            const std::int64_t start = host_->now_us();
            host_->wait_until_us(start + 50000);
            quiet = host_->now_us() - start >= 45000 ? quiet + 1 : 0;
        }
        host_->pump_events();
        type_ahead_clear();
    }

    static void press_space() { ASSERT_EQ(std::system("xdotool key space"), 0); }

    static std::vector<KeyText> typed() {
        std::vector<KeyText> got;
        for (KeyText k; type_ahead_pop(k);) got.push_back(k);
        return got;
    }

    std::unique_ptr<SdlHost> host_;
};

const std::vector<KeyText> SPACE{KeyText::character(ch::SPACE)};

TEST_F(EventsTest, AKeyPressedWhileTheHostSleepsEndsTheWaitAndArrivesAtTheNextPump) {
    host_->pump_events();
    std::thread presser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        press_space();
    });
    const std::int64_t start = host_->now_us();
    host_->wait_until_us(start + 5 * SECOND_US);
    const std::int64_t woke = host_->now_us();
    presser.join();
    host_->pump_events();
    EXPECT_LT(woke - start, 2 * SECOND_US) << "the key did not end the wait";
    EXPECT_EQ(typed(), SPACE);
}

TEST_F(EventsTest, AKeyTheXServerSendsWithItsAnswerToAPresentArrivesAtTheNextPump) {
    // The pumps before the key find nothing, and leave nothing behind them.
    host_->pump_events();
    host_->pump_events();
    press_space(); // now in the connection, unread
    // The present waits for the X server's answer, and Xlib reads the key in with it:
    // the connection is empty again, the key in Xlib's queue. (A picture without a
    // change would send nothing.)
    draw_pixel(at(0, 0), screen().at(0, 0) ^ 1);
    host_->present(screen());
    host_->pump_events();
    EXPECT_EQ(typed(), SPACE);
}

TEST_F(EventsTest, AKeyPressedWhileTheGameDrawsArrivesAtTheNextPumpWithoutAWait) {
    host_->pump_events();
    press_space(); // between two pumps, as during a pass's drawing
    // The X server has written the key by the time xdotool returns; allow it a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    host_->pump_events();
    EXPECT_EQ(typed(), SPACE);
}

} // namespace
} // namespace trevlo
