// Start-up, the main menu driven by scripted keys, and the quick exit.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/system.h"
#include "shell/main.h"
#include "support/headless_fixture.h"
#include "support/screen_script.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

using testing::default_file_bytes;
using testing::HeadlessTest;
using testing::screen_text;

using namespace testing::keys;

class MenuTest : public HeadlessTest {
protected:
    std::string selector_at(std::int64_t poll) { return screen_text(shot(poll), 11, 29, 14); }
};

TEST_F(MenuTest, StartUpShowsTheTitleAndTheFirstItem) {
    capture_at_poll(1);
    EXPECT_FALSE(run_program_until_end(5));
    EXPECT_EQ(screen_text(shot(1), 9, 29, 21), "Trevlo 3: Vembrolaxis");
    EXPECT_EQ(selector_at(1), "-> Play Game  ");
}

TEST_F(MenuTest, UpAtTheFirstItemShowsQuitAndEscTwiceQuitsAndSaves) {
    // A key polled at one pass changes CHOICE in the next and shows in the one after.
    host_->key_before_poll(1, UP);
    capture_at_poll(3);
    host_->key_before_poll(3, ESC);
    EXPECT_TRUE(run_program_until_end(50));
    EXPECT_EQ(selector_at(3), "-> Quit       ");
    EXPECT_EQ(host_->polls_seen(), 4); // the pass after the Esc quits, after its own poll
    EXPECT_EQ(file_bytes(), default_file_bytes(true));
    EXPECT_EQ(file_bytes().size(), 369u);
}

TEST_F(MenuTest, DownAtTheLastItemShowsPlayGame) {
    host_->key_before_poll(1, ESC); // to Quit
    host_->key_before_poll(3, DOWN);
    capture_at_poll(3);
    capture_at_poll(5);
    EXPECT_FALSE(run_program_until_end(6));
    EXPECT_EQ(selector_at(3), "-> Quit       ");
    EXPECT_EQ(selector_at(5), "-> Play Game  ");
}

TEST_F(MenuTest, ArrowsStepThroughAllItemsBothWays) {
    const char* items[] = {"Play Game  ", "High Scores", "Options    ", "Help       ",
                           "Quit       "};
    for (int i = 0; i < 5; ++i) {
        host_->key_before_poll(1 + 2 * i, i % 2 ? RIGHT : DOWN);
        capture_at_poll(3 + 2 * i);
    }
    for (int i = 0; i < 5; ++i) {
        host_->key_before_poll(11 + 2 * i, i % 2 ? LEFT : UP);
        capture_at_poll(13 + 2 * i);
    }
    EXPECT_FALSE(run_program_until_end(30));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(selector_at(3 + 2 * i), std::string("-> ") + items[(i + 1) % 5]) << i;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(selector_at(13 + 2 * i), std::string("-> ") + items[4 - i]) << i;
}

TEST_F(MenuTest, AFirstEscMovesToQuitWithoutQuitting) {
    host_->key_before_poll(1, DOWN); // item 2
    host_->key_before_poll(3, ESC);
    capture_at_poll(5);
    EXPECT_FALSE(run_program_until_end(20)); // still running: stopped by the scripted F12
    EXPECT_EQ(selector_at(5), "-> Quit       ");
    EXPECT_EQ(CHOICE, 5);
}

TEST_F(MenuTest, EnterAndSpaceOnQuitBothQuit) {
    for (KeyText key : {ENTER, SPACE}) {
        TearDown();
        SetUp();
        host_->key_before_poll(1, ESC);
        host_->key_before_poll(2, key);
        EXPECT_TRUE(run_program_until_end(10));
        EXPECT_EQ(host_->polls_seen(), 3);
        EXPECT_EQ(file_bytes().size(), 369u);
    }
}

TEST_F(MenuTest, AfterAGameTheMenuGoesOnAtPlayGame) {
    host_->key_before_poll(1, DOWN); // High Scores: the selector moves on first
    host_->key_before_poll(3, UP);
    host_->key_before_poll(5, ENTER); // Play Game
    host_->key_before_poll(6, ESC);   // the game's first pass polled 6: give up
    host_->key_before_poll(7, ESC);   // and leave
    capture_at_poll(200);
    EXPECT_FALSE(run_program_until_end(200)); // the program does not end with the game
    EXPECT_EQ(QUIT, 0);
    EXPECT_EQ(CHOICE, 1);
    EXPECT_EQ(screen_text(shot(200), 9, 29, 21), "Trevlo 3: Vembrolaxis");
    EXPECT_EQ(selector_at(200), "-> Play Game  ");
    // Nothing of the game is left on the menu's screen: only text and rain.
    auto counts = testing::colour_counts(shot(200));
    for (int colour = 1; colour <= 14; ++colour) {
        if (colour == 8) continue;
        EXPECT_EQ(counts[static_cast<std::size_t>(colour)], 0) << colour;
    }
}

TEST_F(MenuTest, F12InThePauseSavesAndEndsAtOnce) {
    // Start-up writes the defaults; F12 in the middle of a 30 ms pause saves the
    // table again with names filled to 16 characters.
    host_->quick_exit_at_us(75000);
    try {
        run_program();
    } catch (const ProgramEnded&) {
    }
    EXPECT_TRUE(host_->ended());
    EXPECT_LT(host_->now_us(), 75000 + 10000);
    EXPECT_EQ(file_bytes(), default_file_bytes(true));
}

TEST_F(MenuTest, AMissingFileIsCreatedWithDefaultsAtStartUp) {
    std::string at_first_poll;
    host_->on_present = [&](const ScreenBuffer&, std::int64_t poll) {
        if (poll == 1) at_first_poll = file_bytes();
    };
    EXPECT_FALSE(run_program_until_end(2));
    EXPECT_EQ(at_first_poll, default_file_bytes(false));
    EXPECT_EQ(at_first_poll.size(), 257u);
    EXPECT_EQ(SLOW, 2000);
    EXPECT_EQ(QON, -1);
}

TEST_F(MenuTest, SettingsFromTheFileSurviveAQuit) {
    std::string bytes;
    for (int i = 1; i <= 16; ++i) bytes += "Ann\r\n" + std::to_string(500 - i) + "\r\n";
    bytes += "-1,0,-1,8000,0\r\n";
    write_file(bytes);
    host_->key_before_poll(1, ESC);
    host_->key_before_poll(2, ESC);
    EXPECT_TRUE(run_program_until_end(10));
    EXPECT_EQ(CHEAT, -1);
    EXPECT_EQ(SLOW, 8000);
    std::string saved = file_bytes();
    EXPECT_EQ(saved.substr(0, 23), "Ann             \r\n499\r\n");
    EXPECT_EQ(saved.substr(saved.size() - 16), "-1,0,-1,8000,0\r\n");
}

TEST_F(MenuTest, RainFallsBehindTheMenu) {
    capture_at_poll(40);
    EXPECT_FALSE(run_program_until_end(40));
    auto counts = testing::colour_counts(shot(40));
    EXPECT_GT(counts[8], 50);
}

} // namespace
} // namespace trevlo
