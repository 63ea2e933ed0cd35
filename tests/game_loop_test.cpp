// The game loop driven by scripted keys: states, transitions, keys and the end.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/game_loop.h"
#include "picture/text.h"
#include "platform/system.h"
#include "support/headless_fixture.h"
#include "support/screen_script.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

using testing::HeadlessTest;
using testing::screen_text;

using namespace testing::keys;

class GameLoopTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // What start-up leaves: the defaults of the settings file, a cleared screen.
        SLOW = 2000;
        QON = -1;
        SHAKEON = -1;
        WINDOWON = -1;
        CHEAT = 0;
        open_screen();
    }

    // Runs GAME; records the state at the end of every pass (at its poll).
    void play(std::int64_t max_polls = 20000) {
        seen_.clear();
        finished_ = false;
        host_->quick_exit_before_poll(max_polls + 1);
        arm_quick_exit([] { end_program(); });
        host_->on_present = [this](const ScreenBuffer& s, std::int64_t poll) {
            seen_.push_back({poll, GOING, QUIT, XV, SLOW, MINACROSS, ACROSS, LIVES});
            if (poll == capture_) shot_ = s;
        };
        try {
            GAME();
            finished_ = true;
        } catch (const ProgramEnded&) {
        }
    }
    struct Seen {
        std::int64_t poll;
        std::int16_t going, quit, xv;
        std::int32_t slow;
        std::int16_t minacross, across, lives;
    };
    const Seen& at_poll(std::int64_t poll) const {
        return seen_.at(static_cast<std::size_t>(poll - 1));
    }

    std::vector<Seen> seen_;
    bool finished_ = false;
    std::int64_t capture_ = -1;
    ScreenBuffer shot_;
};

TEST_F(GameLoopTest, TheFirstPassShowsTheStatusLineAndTheStartPrompt) {
    capture_ = 1;
    host_->key_before_poll(1, ESC);
    host_->key_before_poll(2, ESC);
    play();
    // The ball starts in the top left corner, over the first cells of the row.
    EXPECT_EQ(screen_text(shot_, 1, 6, 42), "ess: 0%  Points: 0  Energy: 14  Lives: 8  ");
    EXPECT_EQ(screen_text(shot_, 10, 28, 26), "< Press [Space] to Start >");
}

TEST_F(GameLoopTest, EscTwiceRightAfterTheStartEndsWithNoPoints) {
    host_->key_before_poll(1, ESC);
    host_->key_before_poll(2, ESC);
    capture_ = 3;
    play();
    ASSERT_TRUE(finished_);
    EXPECT_EQ(POINTS, 0);
    EXPECT_EQ(at_poll(2).quit, -1); // the first Esc gives up
    EXPECT_EQ(at_poll(2).going, 0);
    EXPECT_EQ(screen_text(shot_, 10, 26, 30), "         < Game  Over >       ");
    EXPECT_EQ(at_poll(3).going, -1); // the second leaves the loop
    EXPECT_EQ(QUIT, -1);
}

TEST_F(GameLoopTest, TheWaitAfterTheLoopTakesAboutOneSecondAndThrowsKeysAway) {
    host_->key_before_poll(1, ESC);
    host_->key_before_poll(2, ESC);
    for (int p = 4; p < 30; ++p) host_->key_before_poll(p, KeyText::character('x'));
    play();
    ASSERT_TRUE(finished_);
    std::int64_t waiting_polls = polls_made() - 3;
    // 0.5 to 1.5 s of polls at 60 a second.
    EXPECT_GE(waiting_polls, 28);
    EXPECT_LE(waiting_polls, 92);
    EXPECT_EQ(type_ahead_count(), 0);
}

TEST_F(GameLoopTest, AWaitThatBeginsJustBeforeMidnightStillEnds) {
    HeadlessHost late(86399.6);
    late.key_before_poll(1, ESC);
    late.key_before_poll(2, ESC);
    install_host(&late);
    late.quick_exit_before_poll(500);
    arm_quick_exit([] { end_program(); });
    bool ended_by_itself = false;
    try {
        GAME();
        ended_by_itself = true;
    } catch (const ProgramEnded&) {
    }
    install_host(host_.get());
    EXPECT_TRUE(ended_by_itself);
    EXPECT_LT(polls_made(), 100);
}

// The start formula 14 - 8 x CHEAT in 16-bit arithmetic, as an edited file may set
// CHEAT to any integer: the energy shown on the start prompt wraps as the game's
// integers do.
TEST_F(GameLoopTest, TheStartEnergyWrapsToSixteenBitsForAnyCheatValue) {
    struct Case {
        std::int16_t cheat;
        int energy;
    } cases[] = {{0, 14}, {-1, 22}, {32767, 22}, {-32768, 14}, {-4095, -32762}, {4095, -32746}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        CHEAT = c.cheat;
        // A ball made huge by such a value lands in every frame and the game
        // cannot be left: the quick exit ends it.
        host_->quick_exit_before_poll(2);
        arm_quick_exit([] { end_program(); });
        float start_energy = 0;
        host_->on_present = [&](const ScreenBuffer& s, std::int64_t poll) {
            if (poll == 1) {
                start_energy = BOUNCEPOWER;
                shot_ = s;
            }
        };
        EXPECT_THROW(GAME(), ProgramEnded);
        EXPECT_EQ(start_energy, static_cast<float>(c.energy)) << "CHEAT " << c.cheat;
        std::string shown = c.energy < 0 ? "Energy:-" : "Energy: ";
        shown += std::to_string(c.energy < 0 ? -c.energy : c.energy);
        shown += ' ';
        EXPECT_NE(screen_text(shot_, 1, 1, 80).find(shown), std::string::npos)
            << "CHEAT " << c.cheat << ": " << screen_text(shot_, 1, 1, 80);
    }
}

TEST_F(GameLoopTest, EnterStartsPausesAndContinues) {
    host_->key_before_poll(1, ENTER);
    host_->key_before_poll(3, ENTER);
    host_->key_before_poll(5, ENTER);
    host_->key_before_poll(7, ESC); // pause
    host_->key_before_poll(8, ESC); // give up
    host_->key_before_poll(9, ENTER);
    play();
    ASSERT_TRUE(finished_);
    EXPECT_EQ(at_poll(2).going, -1);
    EXPECT_EQ(at_poll(4).going, 0);
    EXPECT_EQ(at_poll(6).going, -1);
    EXPECT_EQ(at_poll(8).going, 0);
    EXPECT_EQ(at_poll(9).quit, -1);
    EXPECT_EQ(polls_made() > 10, true); // Enter in the Over state left the loop at pass 10
    EXPECT_EQ(at_poll(10).going, -1);
}

TEST_F(GameLoopTest, EnterLeavingTheOverStateBlanksThePrompt) {
    host_->key_before_poll(1, ESC);
    host_->key_before_poll(2, ENTER);
    capture_ = 3;
    play();
    ASSERT_TRUE(finished_);
    EXPECT_EQ(screen_text(shot_, 10, 26, 30), std::string(30, ' '));
}

TEST_F(GameLoopTest, SpaceWhileRunningStopsTheOwnDrift) {
    host_->key_before_poll(1, SPACE); // start
    host_->key_before_poll(3, RIGHT);
    host_->key_before_poll(5, SPACE); // brake
    host_->key_before_poll(7, ESC);
    host_->key_before_poll(8, ESC);
    host_->key_before_poll(9, ESC);
    play();
    EXPECT_EQ(at_poll(2).going, -1);
    EXPECT_EQ(at_poll(4).xv, 8);
    EXPECT_EQ(at_poll(6).xv, -1); // -WIND: XV + WIND is 0
    EXPECT_EQ(at_poll(6).going, -1);
}

TEST_F(GameLoopTest, UpAndDownChangeTheSpeedWithinItsLimits) {
    struct Case {
        std::int32_t from;
        KeyText key;
        std::int32_t to;
    } cases[] = {{0, UP, 0},
                 {2000, UP, 0},
                 {500000, DOWN, 500000},
                 {498000, DOWN, 500000},
                 {2000, DOWN, 4000}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SLOW = c.from;
        host_->key_before_poll(1, c.key);
        host_->key_before_poll(2, ESC);
        host_->key_before_poll(3, ESC);
        play();
        EXPECT_EQ(at_poll(2).slow, c.to) << c.from;
        EXPECT_EQ(SLOW, c.to) << "the new speed stays after the game";
    }
}

TEST_F(GameLoopTest, ArrowsSetTheSteeringSpeedInEveryState) {
    host_->key_before_poll(1, LEFT);
    host_->key_before_poll(2, ESC);
    host_->key_before_poll(3, RIGHT);
    host_->key_before_poll(4, ESC);
    play();
    EXPECT_EQ(at_poll(2).xv, -8); // before the start
    EXPECT_EQ(at_poll(4).xv, 8);  // in the Over state
}

TEST_F(GameLoopTest, TheStatusLineIsRefreshedEverySixtyFourRunningFrames) {
    // Between passes POINTS is set to the poll's number; the number shown after
    // "Points:" then tells in which pass the status line was last written.
    host_->key_before_poll(1, SPACE);
    host_->quick_exit_before_poll(140);
    arm_quick_exit([] { end_program(); });
    std::vector<std::int64_t> refreshed_at;
    long shown = -1;
    host_->on_present = [&](const ScreenBuffer& s, std::int64_t poll) {
        std::string row = screen_text(s, 1, 15, 12); // "Points: N  E..."
        if (row.rfind("Points: ", 0) == 0) {
            long n = std::strtol(row.c_str() + 8, nullptr, 10);
            if (shown >= 0 && n != shown) refreshed_at.push_back(poll);
            shown = n;
        }
        POINTS = static_cast<std::int16_t>(poll);
        // Tokens in reach would refresh the line too: send them far ahead.
        for (int i = 1; i <= P.size; ++i) P[i].C = 0;
        // Rain could nick the number: every drop slot held by a drop far above
        // the screen leaves no room for a new one.
        if (poll == 1)
            for (int i = 1; i <= W.size; ++i) W[i] = WEATHER_RECORD{-1000, -30000, 0, 1};
    };
    try {
        GAME();
    } catch (const ProgramEnded&) {
    }
    // Pass 2 starts the game with MINACROSS -256; pass k begins with -256 + (k - 2),
    // a multiple of 64 again in pass 66 and pass 130.
    EXPECT_EQ(refreshed_at, (std::vector<std::int64_t>{2, 66, 130}));
}

TEST_F(GameLoopTest, AGameEndsByLivesAndWaitsForTheGameOverPrompt) {
    // Keep continuing after every landing: eight landings end the game.
    for (int p = 1; p < 19000; p += 40) host_->key_before_poll(p, SPACE);
    S[16].S = 32767; // no score can enter the table: no name entry follows
    play(20000);
    ASSERT_TRUE(finished_) << "lives " << LIVES << ", camera " << ACROSS << ", polls "
                           << polls_made();
    EXPECT_EQ(LIVES, 0);
    EXPECT_EQ(Y, -200);
    EXPECT_EQ(ENDED, -1);
    EXPECT_EQ(QUIT, -1);
}

} // namespace
} // namespace trevlo
