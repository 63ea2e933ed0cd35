// The speed setting as a player feels it: the whole program on the headless host,
// the time between pictures read from its clock in the menu and in a running game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system.h"
#include "support/headless_fixture.h"
#include "support/screen_script.h"
#include "world/running_screen.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

using testing::HeadlessTest;
using namespace testing::keys;

class PaceTest : public HeadlessTest {
  protected:
    struct Picture {
        std::int64_t time_us;
        std::string screen;
        bool running;
    };

    // Starts the program with this speed in the settings file, plays a game from
    // the menu and keeps the time and state of every picture until `polls`.
    void run_at_speed(std::int32_t slow, std::int64_t polls) {
        std::string bytes = testing::default_file_bytes(true);
        std::string speed = ",";
        speed += std::to_string(slow);
        speed += ",";
        bytes.replace(bytes.find(",2000,"), 6, speed);
        write_file(bytes);
        host_->key_before_poll(MENU_POLLS, ENTER);     // Play Game
        host_->key_before_poll(MENU_POLLS + 2, SPACE); // start
        host_->on_present = [this](const ScreenBuffer&, std::int64_t) {
            pictures_.push_back({host_->now_us(), running_screen_name(), GOING != 0});
        };
        run_program_until_end(polls);
    }

    // The time from picture `from` to the next one (polls counted from 1).
    std::int64_t period_after(std::size_t from) const {
        return pictures_.at(from).time_us - pictures_.at(from - 1).time_us;
    }

    static constexpr std::int64_t MENU_POLLS = 10;
    std::vector<Picture> pictures_;
};

TEST_F(PaceTest, EachSpeedGivesItsPassInAGameAndTheScreensKeepTheirs) {
    struct Case {
        std::int32_t slow;
        std::int64_t game_pass_us; // one present period plus SLOW steps of 1 us
    } cases[] = {{0, 16667}, {2000, 18667}, {16000, 32667}, {500000, 516667}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        pictures_.clear();
        run_at_speed(c.slow, MENU_POLLS + 30);
        ASSERT_GE(pictures_.size(), static_cast<std::size_t>(MENU_POLLS + 30)) << c.slow;
        // The menu: one period plus its 30000 steps, whatever the game's speed.
        for (std::size_t i = 1; i < MENU_POLLS; ++i) {
            ASSERT_EQ(pictures_[i].screen, "menu");
            EXPECT_EQ(period_after(i), 46667) << "menu pass " << i << " at SLOW " << c.slow;
        }
        // The game, once running.
        int running_passes = 0;
        for (std::size_t i = MENU_POLLS + 4; i < pictures_.size(); ++i) {
            ASSERT_EQ(pictures_[i].screen, "game");
            if (!pictures_[i].running) continue;
            EXPECT_EQ(period_after(i), c.game_pass_us)
                << "game pass " << i << " at SLOW " << c.slow;
            ++running_passes;
        }
        EXPECT_GE(running_passes, 20) << c.slow;
    }
}

} // namespace
} // namespace trevlo
