// The headless host: simulated time, scripted keys, pictures handed to a callback.
#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <cmath>

#include "platform/system.h"

namespace trevlo {

HeadlessHost::HeadlessHost(double start_clock_seconds) : start_clock_(start_clock_seconds) {}

void HeadlessHost::key_before_poll(std::int64_t poll, KeyText key) {
    Event e;
    e.poll = poll;
    e.key = key;
    events_.push_back(e);
}

void HeadlessHost::quick_exit_before_poll(std::int64_t poll) {
    Event e;
    e.poll = poll;
    e.quick_exit = true;
    events_.push_back(e);
}

void HeadlessHost::quick_exit_at_us(std::int64_t time_us) {
    Event e;
    e.time_us = time_us;
    e.quick_exit = true;
    events_.push_back(e);
}

void HeadlessHost::present(const ScreenBuffer& screen) {
    ++presents_;
    if (on_present) on_present(screen, polls_made() + 1);
}

void HeadlessHost::pump_events() {
    // Events are delivered in the order they were scripted, each once its poll has
    // come (the poll being made counts) or its time is reached.
    polls_seen_ = polls_made();
    while (next_event_ < events_.size()) {
        const Event& e = events_[next_event_];
        bool due = e.poll > 0 ? polls_made() >= e.poll : now_us_ >= e.time_us;
        if (!due) break;
        if (e.quick_exit)
            request_quick_exit();
        else
            type_ahead_push(e.key);
        ++next_event_;
    }
}

// An event scripted for a time before t ends the wait there, as an event ends the
// wait of a real host.
void HeadlessHost::wait_until_us(std::int64_t t) {
    if (next_event_ < events_.size() && events_[next_event_].poll == 0)
        t = std::min(t, events_[next_event_].time_us);
    now_us_ = std::max(now_us_, t);
}

double HeadlessHost::seconds_since_midnight() {
    double s = start_clock_ + static_cast<double>(now_us_) / 1e6;
    return std::fmod(s, 86400.0); // the clock falls back to 0 at midnight
}

void HeadlessHost::end_program() {
    ended_ = true;
    throw ProgramEnded{};
}

} // namespace trevlo
