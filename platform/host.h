// The seam to the host: what the game needs from a window or a test harness.
// The game never sees SDL; it calls the services of system.h, which call these.
#pragma once

#include <cstdint>

namespace trevlo {

struct ScreenBuffer;
struct KeyText;

class Host {
  public:
    virtual ~Host() = default;

    // Show the picture as it stands.
    virtual void present(const ScreenBuffer& screen) = 0;

    // Take pending window and keyboard events: keys go to the type-ahead buffer,
    // F12, the close button and termination signals to request_quick_exit().
    virtual void pump_events() = 0;

    // Microseconds on a clock that never goes back, for pacing.
    virtual std::int64_t now_us() = 0;

    // Sleep until now_us() reaches t or an event arrives for pump_events(), whichever
    // comes first. It may return early; the caller takes the events and waits again.
    virtual void wait_until_us(std::int64_t t) = 0;

    // Local time as seconds since midnight.
    virtual double seconds_since_midnight() = 0;

    // Called with the key each poll is about to return, which it may replace: a host that
    // records the run or plays one back watches the polls here.
    virtual void key_polled([[maybe_unused]] KeyText& key) {}

    // Close the screen and leave the program. Never returns.
    [[noreturn]] virtual void end_program() = 0;
};

void install_host(Host* host);
Host& host();

} // namespace trevlo
