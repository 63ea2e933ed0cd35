// Key poll, pauses, clock, the F12 trap, the save while playing and the end: the services the game
// is written against, on top of whichever host is installed.
#include "platform/system.h"

#include <cstdlib>

#include "picture/screen.h"
#include "platform/host.h"

namespace trevlo {

namespace {
Host* installed_host = nullptr;
QuickExitHandler quick_exit_handler = nullptr;
SaveHandler save_handler = nullptr;
bool quick_exit_pending = false;
std::int64_t poll_count = 0;
// The deadline of the next present, once the first picture is shown.
std::int64_t next_present_us = 0;
bool presented_once = false;
PollWatcher poll_watcher = nullptr;
// Set by a pause that slept on to the next present's deadline, so the poll after it
// presents at once, as on time, however late that one wait woke.
bool pause_slept_to_present = false;

// Sleep until t in waits that any event ends, taking the events after each, so
// a quick exit asked for meanwhile acts at once.
void sleep_taking_events(std::int64_t t) {
    Host& h = host();
    for (;;) {
        h.pump_events();
        at_step_boundary();
        if (h.now_us() >= t) return;
        h.wait_until_us(t);
    }
}

// Presents on the schedule: the next deadline is the last one plus the period,
// even when the wait woke a little late, so the cadence does not drift. A poll
// that comes after its deadline (a frame drawn too slowly), or a wait that woke a
// whole period late (a program held up), starts the schedule again from this
// present instead of hurrying the frames after it.
void present_on_schedule(Host& h) {
    const bool on_time =
        presented_once && (pause_slept_to_present || h.now_us() <= next_present_us);
    pause_slept_to_present = false;
    if (on_time) sleep_taking_events(next_present_us);
    const std::int64_t now = h.now_us();
    if (on_time && now - next_present_us < FRAME_FLOOR_US)
        next_present_us += FRAME_FLOOR_US;
    else
        next_present_us = now + FRAME_FLOOR_US;
    presented_once = true;
    h.present(screen());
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
    present_on_schedule(h);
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
    const std::int64_t length = static_cast<std::int64_t>(n) * COUNTING_STEP_US;
    // The pause adds to the pass: the period of the present is kept for the drawing.
    next_present_us += length;
    // A pass ends with its pause and the poll: sleeping on to the present's deadline
    // here makes one wait of the two.
    std::int64_t until = h.now_us() + length;
    pause_slept_to_present = presented_once && next_present_us > until;
    if (pause_slept_to_present) until = next_present_us;
    sleep_taking_events(until);
}

float clock_seconds() {
    return static_cast<float>(host().seconds_since_midnight());
}

void arm_quick_exit(QuickExitHandler handler) {
    quick_exit_handler = handler;
}

void arm_save_while_playing(SaveHandler handler) {
    save_handler = handler;
}

bool save_while_playing() {
    if (save_handler == nullptr) return false;
    save_handler();
    return true;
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
    save_handler = nullptr;
    quick_exit_pending = false;
    poll_count = 0;
    next_present_us = 0;
    presented_once = false;
    poll_watcher = nullptr;
    pause_slept_to_present = false;
    type_ahead_clear();
}

} // namespace trevlo
