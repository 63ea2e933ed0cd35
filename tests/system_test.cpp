// Pacing and the quick-exit trap on the headless host's simulated clock.
#include <gtest/gtest.h>

#include "platform/system.h"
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

TEST_F(PacingTest, F12InsideALongPauseActsWithinTenMilliseconds) {
    host_->quick_exit_at_us(123456);
    EXPECT_THROW(pause_steps(500000), ProgramEnded);
    EXPECT_GE(exit_time_us, 123456);
    EXPECT_LT(exit_time_us, 123456 + 10000);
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
    host_->on_present = [&](const ScreenBuffer&, std::int64_t) { times.push_back(host().now_us()); };
    for (int i = 0; i < 61; ++i) poll_key(); // full speed: nothing between the polls
    ASSERT_EQ(times.size(), 61u);
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], FRAME_FLOOR_US);
    EXPECT_NEAR(static_cast<double>(times.back() - times.front()), 1e6, 1000.0);
}

TEST_F(PacingTest, AScreenPassOfThirtyThousandStepsNeedsNoExtraWait) {
    poll_key();
    std::int64_t t0 = host().now_us();
    for (int i = 0; i < 30; ++i) {
        pause_steps(30000);
        poll_key();
    }
    // 30 ms a pass: the screens run about 33 passes a second.
    EXPECT_EQ(host().now_us() - t0, 30 * 30000);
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
