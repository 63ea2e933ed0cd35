// Key poll, pauses, clock, the F12 trap and the end: the services the game is
// written against, on top of whichever host is installed.
#include "platform/system.h"

#include <cstdlib>

#include "platform/host.h"
#include "platform/screen.h"

namespace trevlo {

namespace {
Host* installed_host = nullptr;
QuickExitHandler quick_exit_handler = nullptr;
bool quick_exit_pending = false;
std::int64_t poll_count = 0;
std::int64_t last_present_us = 0;
bool presented_once = false;
PollWatcher poll_watcher = nullptr;

// Sleep until t, waking at least every EVENT_SLICE_US to take events, so a quick
// exit asked for meanwhile acts at once.
void sleep_taking_events(std::int64_t t) {
    Host& h = host();
    for (;;) {
        h.pump_events();
        at_step_boundary();
        std::int64_t now = h.now_us();
        if (now >= t) return;
        std::int64_t wake = now + EVENT_SLICE_US;
        h.wait_until_us(wake < t ? wake : t);
    }
}
} // namespace

void install_host(Host* h) {
    installed_host = h;
}

Host& host() {
    return *installed_host;
}

KeyText poll_key() {
    Host& h = host();
    // The frame floor: at most 60 pictures a second on any machine and monitor.
    if (presented_once) sleep_taking_events(last_present_us + FRAME_FLOOR_US);
    h.present(screen());
    last_present_us = h.now_us();
    presented_once = true;
    ++poll_count;
    h.pump_events();
    at_step_boundary();
    KeyText key;
    type_ahead_pop(key);
    if (poll_watcher != nullptr) poll_watcher(key);
    return key;
}

void watch_polls(PollWatcher watcher) {
    poll_watcher = watcher;
}

std::int64_t polls_made() {
    return poll_count;
}

void pause_steps(std::int32_t n) {
    at_step_boundary();
    if (n <= 0) return;
    Host& h = host();
    sleep_taking_events(h.now_us() + static_cast<std::int64_t>(n) * COUNTING_STEP_US);
}

float clock_seconds() {
    return static_cast<float>(host().seconds_since_midnight());
}

void arm_quick_exit(QuickExitHandler handler) {
    quick_exit_handler = handler;
}

void request_quick_exit() {
    quick_exit_pending = true;
}

bool quick_exit_requested() {
    return quick_exit_pending;
}

void at_step_boundary() {
    if (!quick_exit_pending || quick_exit_handler == nullptr) return;
    quick_exit_pending = false;
    QuickExitHandler handler = quick_exit_handler;
    quick_exit_handler = nullptr; // the handler ends the program; it never runs twice
    handler();
}

void step_boundary_taking_events() {
    if (installed_host != nullptr) installed_host->pump_events();
    at_step_boundary();
}

void end_program() {
    host().end_program();
    std::abort(); // a host's end_program never returns
}

void reset_system() {
    quick_exit_handler = nullptr;
    quick_exit_pending = false;
    poll_count = 0;
    last_present_us = 0;
    presented_once = false;
    poll_watcher = nullptr;
    type_ahead_clear();
}

} // namespace trevlo
