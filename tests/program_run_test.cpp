// A run of the program in a process that has run it before: what the run before left in
// the services (keys typed ahead, a quick exit asked for, the pace, a host recording it) is
// not there, without anything reset by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hosts/headless/headless_host.h"
#include "picture/text.h"
#include "platform/keyboard.h"
#include "platform/system.h"
#include "record/recording.h"
#include "record/recording_hosts.h"
#include "shell/main.h"
#include "support/fresh_folder.h"
#include "support/headless_fixture.h"
#include "support/screen_script.h"

namespace trevlo {
namespace {

using namespace testing::keys;

// Thrown from a picture presented: the run stops there, as the replay's --passes stops one.
struct Stop {};

class ProgramRunTest : public ::testing::Test {
  protected:
    void SetUp() override { fresh_.enter("trevlo3-runs"); }
    void TearDown() override {
        install_host(nullptr);
        fresh_.leave();
    }

    // Runs the program on `host` until it ends or a picture stops it.
    static void run_on(Host& host) {
        install_host(&host);
        try {
            run_program();
        } catch (const ProgramEnded&) {
        } catch (const Stop&) {
        }
        install_host(nullptr);
    }

    // A first run stopped at poll 5 with two Esc typed ahead (the menu would quit on them),
    // a quick exit asked for while the trap is armed, and the schedule of the presents under
    // way. Gives the time of its first picture.
    static std::int64_t leave_a_run_behind(HeadlessHost& host) {
        std::int64_t first_present_us = -1;
        host.on_present = [&](const ScreenBuffer&, std::int64_t poll) {
            if (poll == 1) first_present_us = host.now_us();
            if (poll < 5) return;
            type_ahead_push(ESC);
            type_ahead_push(ESC);
            request_quick_exit();
            throw Stop{};
        };
        run_on(host);
        return first_present_us;
    }

    testing::FreshFolder fresh_;
};

TEST_F(ProgramRunTest, ASecondRunFindsNoKeysNoQuickExitAndAScheduleOfItsOwn) {
    HeadlessHost first;
    const std::int64_t fresh_first_present_us = leave_a_run_behind(first);
    ASSERT_EQ(first.polls_seen(), 4);

    HeadlessHost second;
    second.quick_exit_before_poll(3);
    std::int64_t first_present_us = -1;
    int keys_waiting = -1;
    bool quit_asked = true;
    std::string selector;
    second.on_present = [&](const ScreenBuffer& s, std::int64_t poll) {
        if (poll == 1) {
            first_present_us = second.now_us();
            keys_waiting = type_ahead_count();
            quit_asked = quick_exit_requested();
        }
        if (poll == 2) selector = testing::screen_text(s, 11, 29, 14);
    };
    run_on(second);

    EXPECT_TRUE(second.ended());
    EXPECT_EQ(second.polls_seen(), 3); // ended by its own F12, not by the first run's
    EXPECT_EQ(first_present_us, fresh_first_present_us); // as the first run's, not waiting
    EXPECT_EQ(keys_waiting, 0);
    EXPECT_FALSE(quit_asked);
    EXPECT_EQ(selector, "-> Play Game  "); // no Esc from the first run moved it
}

// A host that recorded a run and is still there watches none of the polls of a run made on
// another host: the recording holds the first run's polls and none of the second's keys.
TEST_F(ProgramRunTest, ARecorderOfTheFirstRunRecordsNothingOfTheSecond) {
    HeadlessHost first;
    first.on_present = [](const ScreenBuffer&, std::int64_t poll) {
        if (poll > 3) throw Stop{};
    };
    auto opened = record::RecordingHost::open(first, "first.rec", "");
    ASSERT_TRUE(opened.ok()) << opened.fault().words();
    auto& recorder = opened.value();
    run_on(*recorder);

    HeadlessHost second;
    second.key_before_poll(5, DOWN);
    second.key_before_poll(6, DOWN);
    second.quick_exit_before_poll(8);
    run_on(second);
    ASSERT_TRUE(second.ended());
    ASSERT_TRUE(recorder->finish());

    record::Recording recorded;
    const Fault fault = record::read_recording("first.rec", recorded);
    ASSERT_FALSE(fault) << fault.words();
    EXPECT_EQ(recorded.polls, 3);
    EXPECT_TRUE(recorded.keys.empty());
}

} // namespace
} // namespace trevlo
