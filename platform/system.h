// The services the game is written against, beyond drawing and printing: key poll,
// pauses of counting steps, the clock, the F12 quick-exit trap and the end.
#pragma once

#include <cstdint>

#include "platform/keyboard.h"

namespace trevlo {

// One counting step of a pause lasts this long, in every pause.
constexpr std::int64_t COUNTING_STEP_US = 1;

// The picture is presented at each key poll, on a schedule of one present every
// FRAME_FLOOR_US (1/60 s): a poll before its deadline waits for it. A pause adds
// its own steps to the schedule, so a pass lasts the longer of its drawing and
// one period, plus its pause. A pause sleeps on to the present's deadline, so
// a pass of drawing, pause and poll sleeps once. The next deadline is the last one plus the period,
// so the cadence does not drift; a poll that comes after its deadline (a frame drawn too slowly, a
// program held up) starts the schedule again from that present.
constexpr std::int64_t FRAME_FLOOR_US = 16667;

// Poll key: presents the picture (on its schedule), takes events and
// returns the next key of the type-ahead buffer, or an empty key.
KeyText poll_key();

// Number of key polls made since start-up.
std::int64_t polls_made();

// Pause of n counting steps, sleeping in waits that any event ends; a quick exit
// asked for meanwhile is acted on at once.
void pause_steps(std::int32_t n);

// The pause loop FOR counter = 1 TO n: a pause of n steps that leaves the
// game's counter as the loop would, at n + 1 (1 when n < 1).
template <class Counter> void pause_counting(Counter& counter, std::int32_t n) {
    pause_steps(n);
    counter = static_cast<Counter>(n < 1 ? 1 : static_cast<std::int64_t>(n) + 1);
}

// The clock: seconds since midnight, as a single-precision float.
float clock_seconds();

// The F12 trap: arm it with the handler that saves and ends (never returns).
using QuickExitHandler = void (*)();
void arm_quick_exit(QuickExitHandler handler);
// Hosts call this on F12, the close button, SIGINT or SIGTERM.
void request_quick_exit();
bool quick_exit_requested();
// A save while the game goes on, for a host that may be ended without a word (a page
// hidden on a phone is often discarded, never closed): arm it with the handler that saves
// what the quick exit would save now, changing nothing of the game.
using SaveHandler = void (*)();
void arm_save_while_playing(SaveHandler handler);
// Hosts call this at a step boundary; false when nothing is armed, so nothing was saved.
bool save_while_playing();
// A step boundary: runs the handler if a quick exit is pending.
void at_step_boundary();
// A step boundary inside long work that makes no pauses (reading the settings file): the
// host's events are taken first, so F12, the close button and the signals act there too.
// Without an installed host it only runs a pending quick exit.
void step_boundary_taking_events();

// Close the screen and return to the host. Never returns.
[[noreturn]] void end_program();

} // namespace trevlo
