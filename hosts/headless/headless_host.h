// A host without a window, for tests and replays: a simulated clock that moves
// only when the game pauses or waits for the frame floor, and scripted events.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard.h"

namespace trevlo {

struct ScreenBuffer;

// Thrown by end_program() on this host, so a test gets control back.
struct ProgramEnded {};

class HeadlessHost : public Host {
  public:
    // The clock starts at this many seconds since midnight.
    explicit HeadlessHost(double start_clock_seconds = 0.0);

    // A key that arrives just before key poll number `poll` (1 = the first poll).
    void key_before_poll(std::int64_t poll, KeyText key);
    // F12 pressed just before that poll, or at a time during a pause.
    void quick_exit_before_poll(std::int64_t poll);
    void quick_exit_at_us(std::int64_t time_us);

    // Called with each picture presented and the number of the poll presenting it.
    std::function<void(const ScreenBuffer&, std::int64_t poll)> on_present;

    std::int64_t presents() const { return presents_; }
    bool ended() const { return ended_; }
    // The key polls made when the host last took events: each poll takes them once it is
    // counted, so once a run has ended, the polls it made.
    std::int64_t polls_seen() const { return polls_seen_; }

    void present(const ScreenBuffer& screen) override;
    void pump_events() override;
    std::int64_t now_us() override { return now_us_; }
    void wait_until_us(std::int64_t t) override;
    double seconds_since_midnight() override;
    [[noreturn]] void end_program() override;

  private:
    struct Event {
        std::int64_t poll = 0;    // deliver at this poll (0: by time instead)
        std::int64_t time_us = 0; // deliver once the clock reaches this
        bool quick_exit = false;
        KeyText key;
    };
    std::vector<Event> events_; // in order of arrival
    std::size_t next_event_ = 0;
    std::int64_t now_us_ = 0;
    std::int64_t presents_ = 0;
    double start_clock_ = 0.0;
    bool ended_ = false;
    std::int64_t polls_seen_ = 0;
};

} // namespace trevlo
