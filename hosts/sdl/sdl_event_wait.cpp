// The wait for events and the cheap pumps.
#include "hosts/sdl/sdl_event_wait.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "hosts/sdl/sdl_system.h"

namespace trevlo {

void SdlEventWait::open(::_XDisplay* display, int x_connection, EventsQueued events_queued,
                        int signal_fd, std::int64_t full_pump_us) {
    display_ = display;
    x_connection_ = x_connection;
    events_queued_ = events_queued;
    signal_fd_ = signal_fd;
    full_pump_us_ = full_pump_us;
}

// SDL's pump reads the X connection several times over and asks its joystick hotplug
// monitors, a dozen system calls; a pass pumps four times, mostly with nothing new.
// Whether anything came is cheaper to learn: while Xlib's queue is known to be empty,
// the connection itself tells (a wait that ran out has just said so); else one read
// takes what the connection holds into Xlib's queue, where SDL finds it. A gamepad's own
// events (from the kernel, not the X server), a gamepad plugged in, the screen saver SDL
// holds off and an input method's answers need SDL's pump itself: it runs whenever a
// gamepad is open, and at least every full_pump_us_.
bool SdlEventWait::events_may_be_waiting(std::int64_t now_us, bool gamepads_open) {
    const bool wait_saw_nothing = wait_saw_nothing_;
    wait_saw_nothing_ = false;
    if (events_queued_ == nullptr || gamepads_open) return true;
    if (now_us - last_full_pump_us_ >= full_pump_us_) return true;
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    if (all_events_taken_) return !wait_saw_nothing && connection_readable();
    all_events_taken_ = events_queued_(display_, QUEUED_AFTER_READING) == 0;
    return !all_events_taken_;
}

void SdlEventWait::took_all_events(std::int64_t now_us) {
    last_full_pump_us_ = now_us;
    all_events_taken_ = true;
}

void SdlEventWait::took_all_events_in_pause() {
    all_events_taken_ = true;
    wait_saw_nothing_ = false; // what the wait saw is no news after SDL's pump
}

// One wait that any event ends: the caller has just taken every event, so whatever
// comes next arrives on the X connection, or on the descriptor of the signal handler.
void SdlEventWait::wait(std::int64_t us) {
    if (x_connection_ >= 0) {
        wait_saw_nothing_ = !wait_for_readable(x_connection_, signal_fd_, us);
        return;
    }
    // Other video drivers: SDL's own wait, in whole milliseconds, then the rest
    // asleep. A signal is then acted on at the end of the wait.
    if (us >= 1000)
        SDL_WaitEventTimeout(nullptr, static_cast<int>(us / 1000));
    else
        std::this_thread::sleep_for(std::chrono::microseconds(us));
}

bool SdlEventWait::connection_readable() const {
    return readable_now(x_connection_);
}

} // namespace trevlo
