// Pacing and the quick-exit trap on the headless host's simulated clock.
#include <gtest/gtest.h>

#include "platform/system.h"
#include "shell/program_run.h"
#include "support/headless_fixture.h"

namespace trevlo {
namespace {

using testing::HeadlessTest;

std::int64_t exit_time_us = -1;
[[noreturn]] void record_and_end() {
    exit_time_us = host().now_us();
    end_program();
}

class PacingTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        exit_time_us = -1;
        arm_quick_exit(record_and_end);
    }
};

TEST_F(PacingTest, OneCountingStepIsOneMicrosecondInEveryPause) {
    std::int64_t t0 = host().now_us();
    pause_steps(30000);
    EXPECT_EQ(host().now_us() - t0, 30000);
    pause_steps(500000);
    EXPECT_EQ(host().now_us() - t0, 530000);
    pause_steps(0);
    pause_steps(-5);
    EXPECT_EQ(host().now_us() - t0, 530000);
}

TEST_F(PacingTest, F12InsideALongPauseActsWithinTwoMilliseconds) {
    host_->quick_exit_at_us(123456);
    EXPECT_THROW(pause_steps(500000), ProgramEnded);
    EXPECT_GE(exit_time_us, 123456);
    EXPECT_LT(exit_time_us, 123456 + 2000);
}

TEST_F(PacingTest, F12WhileAPollWaitsForItsPresentActsWithinTwoMilliseconds) {
    poll_key();
    host_->quick_exit_at_us(host().now_us() + 5000);
    EXPECT_THROW(poll_key(), ProgramEnded);
    EXPECT_LT(exit_time_us, 5000 + 2000);
}

TEST_F(PacingTest, F12BeforeAPollActsAtThatPoll) {
    host_->quick_exit_before_poll(3);
    poll_key();
    poll_key();
    EXPECT_THROW(poll_key(), ProgramEnded);
    EXPECT_EQ(polls_made(), 3);
}

TEST_F(PacingTest, PicturesArePresentedAtMostSixtyTimesASecond) {
    std::vector<std::int64_t> times;
    host_->on_present = [&](const ScreenBuffer&, std::int64_t) {
        times.push_back(host().now_us());
    };
    for (int i = 0; i < 61; ++i) poll_key(); // full speed: nothing between the polls
    ASSERT_EQ(times.size(), 61u);
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], FRAME_FLOOR_US);
    EXPECT_NEAR(static_cast<double>(times.back() - times.front()), 1e6, 1000.0);
}

// A pass as the game and the screens make it: drawing that takes `drawing_us`, a
// pause of `steps`, then the poll. Gives the time from one present to the next.
std::int64_t pass_period(std::int64_t drawing_us, std::int32_t steps) {
    poll_key();
    std::int64_t t0 = host().now_us();
    host().wait_until_us(t0 + drawing_us);
    pause_steps(steps);
    poll_key();
    return host().now_us() - t0;
}

TEST_F(PacingTest, APassLastsOnePeriodPlusItsPause) {
    struct Case {
        std::int64_t drawing_us;
        std::int32_t steps;
        std::int64_t period_us;
    } cases[] = {
        {0, 0, 16667},         // Full Speed: 60 frames a second
        {0, 2000, 18667},      // the default speed: 53.6 a second
        {0, 16000, 32667},     // about 30 a second
        {0, 500000, 516667},   // the slowest: about 2 a second
        {0, 30000, 46667},     // a screen pass: 21.4 a second
        {12000, 2000, 18667},  // drawing within the period costs the pass nothing
        {20000, 0, 20000},     // drawing longer than a period: the drawing and no wait
        {20000, 16000, 36000}, // ... and the pause after it
    };
    for (const Case& c : cases) {
        ProgramRun run; // each case paced from a first present of its own
        arm_quick_exit(record_and_end);
        EXPECT_EQ(pass_period(c.drawing_us, c.steps), c.period_us)
            << "drawing " << c.drawing_us << " us, pause " << c.steps << " steps";
    }
}

// A host whose waits wake late, as a loaded machine's do.
class LateWakingHost : public HeadlessHost {
  public:
    explicit LateWakingHost(std::int64_t late_us) : late_us_(late_us) {}
    void wait_until_us(std::int64_t t) override { HeadlessHost::wait_until_us(t + late_us_); }

  private:
    std::int64_t late_us_;
};

// A host that counts its waits: each is a wake-up of the program.
class CountingHost : public HeadlessHost {
  public:
    void wait_until_us(std::int64_t t) override {
        ++waits;
        HeadlessHost::wait_until_us(t);
    }
    int waits = 0;
};

TEST_F(PacingTest, APassOfDrawingPauseAndPollSleepsOnce) {
    CountingHost counting;
    install_host(&counting);
    poll_key();
    for (std::int32_t steps : {2000, 30000, 500000}) {
        counting.waits = 0;
        pause_steps(steps);
        poll_key();
        EXPECT_EQ(counting.waits, 1) << steps << " steps";
    }
    install_host(host_.get());
}

TEST_F(PacingTest, PresentsKeepTheirScheduleWhenWaitsWakeLate) {
    LateWakingHost late(700);
    install_host(&late);
    std::vector<std::int64_t> times;
    late.on_present = [&](const ScreenBuffer&, std::int64_t) { times.push_back(late.now_us()); };
    for (int i = 0; i < 121; ++i) poll_key();
    install_host(host_.get());
    // Each present is at most one late wake after its deadline: nothing adds up.
    for (std::size_t i = 1; i < times.size(); ++i) {
        std::int64_t deadline = times[0] + static_cast<std::int64_t>(i) * FRAME_FLOOR_US;
        EXPECT_GE(times[i], deadline) << i;
        EXPECT_LE(times[i], deadline + 700) << i;
    }
}

TEST_F(PacingTest, ALateFrameStartsTheScheduleAgainWithoutHurrying) {
    std::vector<std::int64_t> times;
    host_->on_present = [&](const ScreenBuffer&, std::int64_t) {
        times.push_back(host().now_us());
    };
    poll_key();
    host().wait_until_us(40000); // a frame drawn in 40 ms: more than two periods
    poll_key();
    poll_key();
    poll_key();
    ASSERT_EQ(times.size(), 4u);
    EXPECT_EQ(times[1], 40000);                  // at once: it is late already
    EXPECT_EQ(times[2], 40000 + FRAME_FLOOR_US); // then one period each, no catching up
    EXPECT_EQ(times[3], 40000 + 2 * FRAME_FLOOR_US);
}

// A host whose one wait lasts a second, as when the program was stopped while it slept.
class HeldUpHost : public HeadlessHost {
  public:
    void wait_until_us(std::int64_t t) override {
        HeadlessHost::wait_until_us(held_up_ ? t + 1000000 : t);
        held_up_ = false;
    }
    bool held_up_ = false;
};

TEST_F(PacingTest, AWaitHeldUpForASecondStartsTheScheduleAgain) {
    HeldUpHost held;
    install_host(&held);
    std::vector<std::int64_t> times;
    held.on_present = [&](const ScreenBuffer&, std::int64_t) { times.push_back(held.now_us()); };
    poll_key();
    held.held_up_ = true;
    poll_key();
    poll_key();
    install_host(host_.get());
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[1], FRAME_FLOOR_US + 1000000);
    EXPECT_EQ(times[2] - times[1], FRAME_FLOOR_US); // not sixty pictures at once to catch up
}

TEST_F(PacingTest, KeysArriveAtTheirPollAndWaitInTheBufferInOrder) {
    host_->key_before_poll(2, KeyText::character('x'));
    host_->key_before_poll(2, KeyText::scan_code(scan::UP));
    host_->key_before_poll(2, KeyText::character(ch::ENTER));
    EXPECT_TRUE(poll_key().empty());
    EXPECT_TRUE(poll_key().is('x'));
    EXPECT_TRUE(poll_key().is_scan(scan::UP));
    EXPECT_TRUE(poll_key().is(ch::ENTER));
    EXPECT_TRUE(poll_key().empty());
}

TEST_F(PacingTest, TheClockCountsSecondsSinceMidnightAndWrapsThere) {
    HeadlessHost late(86399.5);
    install_host(&late);
    EXPECT_FLOAT_EQ(clock_seconds(), 86399.5f);
    pause_steps(400000);
    EXPECT_NEAR(clock_seconds(), 86399.9f, 0.01f);
    pause_steps(200000);
    EXPECT_NEAR(clock_seconds(), 0.1f, 0.01f);
    install_host(host_.get());
}

TEST_F(PacingTest, ASaveWhilePlayingRunsItsHandlerEachTimeAndANewRunHasNoneArmed) {
    static int runs = 0;
    runs = 0;
    EXPECT_FALSE(save_while_playing());
    arm_save_while_playing([] { ++runs; });
    EXPECT_TRUE(save_while_playing());
    EXPECT_TRUE(save_while_playing());
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(quick_exit_requested());
    ProgramRun next;
    EXPECT_FALSE(save_while_playing());
    EXPECT_EQ(runs, 2);
}

TEST_F(PacingTest, TheTrapRunsItsHandlerOnlyOnce) {
    static int runs = 0;
    runs = 0;
    arm_quick_exit([] { ++runs; });
    request_quick_exit();
    at_step_boundary();
    request_quick_exit();
    at_step_boundary();
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace trevlo
