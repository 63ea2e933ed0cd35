// Key poll, pauses, clock, the F12 trap, the save while playing and the end: the services the game
// is written against, on top of whichever host is installed.
#include "platform/system.h"

#include <cstdlib>

#include "picture/screen.h"
#include "platform/host.h"
#include "platform/services.h"

namespace trevlo {

namespace {
// The host outlives the runs made on it: the program's main (or a test) installs it.
Host* installed_host = nullptr;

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
    Pace& pace = services().pace;
    const bool on_time =
        pace.presented_once && (pace.pause_slept_to_present || h.now_us() <= pace.next_present_us);
    pace.pause_slept_to_present = false;
    if (on_time) sleep_taking_events(pace.next_present_us);
    const std::int64_t now = h.now_us();
    if (on_time && now - pace.next_present_us < FRAME_FLOOR_US)
        pace.next_present_us += FRAME_FLOOR_US;
    else
        pace.next_present_us = now + FRAME_FLOOR_US;
    pace.presented_once = true;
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
    ++services().pace.polls;
    h.pump_events();
    at_step_boundary();
    KeyText key;
    type_ahead_pop(key);
    h.key_polled(key);
    return key;
}

std::int64_t polls_made() {
    return services().pace.polls;
}

void pause_steps(std::int32_t n) {
    at_step_boundary();
    if (n <= 0) return;
    Host& h = host();
    Pace& pace = services().pace;
    const std::int64_t length = static_cast<std::int64_t>(n) * COUNTING_STEP_US;
    // The pause adds to the pass: the period of the present is kept for the drawing.
    pace.next_present_us += length;
    // A pass ends with its pause and the poll: sleeping on to the present's deadline
    // here makes one wait of the two.
    std::int64_t until = h.now_us() + length;
    pace.pause_slept_to_present = pace.presented_once && pace.next_present_us > until;
    if (pace.pause_slept_to_present) until = pace.next_present_us;
    sleep_taking_events(until);
}

float clock_seconds() {
    return static_cast<float>(host().seconds_since_midnight());
}

void arm_quick_exit(QuickExitHandler handler) {
    services().trap.handler = handler;
}

void arm_save_while_playing(SaveHandler handler) {
    services().trap.save = handler;
}

// A host may be told to save or to end at any moment, also between runs, where nothing is
// armed.
bool save_while_playing() {
    const Services* s = services_if_any();
    if (s == nullptr || s->trap.save == nullptr) return false;
    s->trap.save();
    return true;
}

void request_quick_exit() {
    if (Services* s = services_if_any()) s->trap.pending = true;
}

bool quick_exit_requested() {
    const Services* s = services_if_any();
    return s != nullptr && s->trap.pending;
}

void at_step_boundary() {
    Services* s = services_if_any();
    if (s == nullptr) return;
    QuickExitTrap& trap = s->trap;
    if (!trap.pending || trap.handler == nullptr) return;
    trap.pending = false;
    QuickExitHandler handler = trap.handler;
    trap.handler = nullptr; // the handler ends the program; it never runs twice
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

} // namespace trevlo
