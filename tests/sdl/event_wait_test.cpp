// The wait for events on its own, with a pipe standing for the X server's connection and a
// count standing for Xlib's queue: a wait ends as soon as either descriptor is readable,
// and a pump runs SDL's own only when something can have come.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "hosts/sdl/sdl_event_wait.h"

namespace trevlo {
namespace {

constexpr std::int64_t SECOND_US = 1000000;

// Xlib's queue as the fake XEventsQueued sees it, and how often it was asked.
int queued_events = 0;
int queue_asked = 0;
int fake_events_queued(::_XDisplay*, int) {
    ++queue_asked;
    return queued_events;
}

std::int64_t now() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

class EventWaitTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(pipe2(connection_, O_NONBLOCK), 0);
        ASSERT_EQ(pipe2(signal_, O_NONBLOCK), 0);
        queued_events = queue_asked = 0;
        wait_.open(nullptr, connection_[0], fake_events_queued, signal_[0], 3600 * SECOND_US);
        wait_.took_all_events(now()); // as after SDL's pump: no full pump due for an hour
    }
    void TearDown() override {
        for (int fd : {connection_[0], connection_[1], signal_[0], signal_[1]}) ::close(fd);
    }

    static void put_byte(int fd) { ASSERT_EQ(::write(fd, "x", 1), 1); }
    void empty_connection() {
        char byte;
        while (::read(connection_[0], &byte, 1) > 0) {
        }
    }

    // How long a wait of five seconds took while `fd` became readable after 100 ms.
    std::int64_t wait_while_writing_after_100_ms(int fd) {
        std::thread writer([fd] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            put_byte(fd);
        });
        const std::int64_t start = now();
        wait_.wait(5 * SECOND_US);
        const std::int64_t took = now() - start;
        writer.join();
        return took;
    }

    int connection_[2] = {-1, -1}, signal_[2] = {-1, -1};
    SdlEventWait wait_;
};

TEST_F(EventWaitTest, AnEventOnTheConnectionEndsTheWaitAndIsSeenByTheNextPump) {
    EXPECT_LT(wait_while_writing_after_100_ms(connection_[1]), 2 * SECOND_US);
    EXPECT_TRUE(wait_.events_may_be_waiting(now(), false));
}

TEST_F(EventWaitTest, ATerminationSignalEndsTheWait) {
    EXPECT_LT(wait_while_writing_after_100_ms(signal_[1]), 2 * SECOND_US);
}

TEST_F(EventWaitTest, AfterAWaitThatSawNothingAPumpAsksNobody) {
    const std::int64_t start = now();
    wait_.wait(20000);
    EXPECT_GE(now() - start, 19000) << "the wait ended early with nothing to read";
    EXPECT_FALSE(wait_.events_may_be_waiting(now(), false));
    EXPECT_EQ(queue_asked, 0) << "Xlib was asked although the wait had just looked";
    // The next pump looks at the connection itself.
    EXPECT_FALSE(wait_.events_may_be_waiting(now(), false));
    put_byte(connection_[1]);
    EXPECT_TRUE(wait_.events_may_be_waiting(now(), false));
    EXPECT_EQ(queue_asked, 0);
}

TEST_F(EventWaitTest, AfterARequestXlibsQueueIsAskedOnce) {
    wait_.request_sent();
    put_byte(connection_[1]); // read into Xlib's queue by now, as with the server's answer
    empty_connection();
    queued_events = 1;
    EXPECT_TRUE(wait_.events_may_be_waiting(now(), false)) << "an event waits in Xlib's queue";
    EXPECT_EQ(queue_asked, 1);
    wait_.took_all_events(now());
    wait_.request_sent();
    queued_events = 0;
    EXPECT_FALSE(wait_.events_may_be_waiting(now(), false));
    EXPECT_EQ(queue_asked, 2);
    // Known empty now: the connection tells, Xlib is not asked again.
    EXPECT_FALSE(wait_.events_may_be_waiting(now(), false));
    EXPECT_EQ(queue_asked, 2);
}

TEST_F(EventWaitTest, SdlsOwnPumpRunsForGamepadsAndWhenDue) {
    EXPECT_TRUE(wait_.events_may_be_waiting(now(), true)) << "a pad's events need SDL's pump";
    EXPECT_FALSE(wait_.events_may_be_waiting(now(), false));
    EXPECT_TRUE(wait_.events_may_be_waiting(now() + 3600 * SECOND_US, false))
        << "the full pump is due";
    SdlEventWait without_xlib;
    without_xlib.open(nullptr, -1, nullptr, -1, 3600 * SECOND_US);
    without_xlib.took_all_events(now());
    EXPECT_TRUE(without_xlib.events_may_be_waiting(now(), false)) << "other drivers: always";
}

} // namespace
} // namespace trevlo
