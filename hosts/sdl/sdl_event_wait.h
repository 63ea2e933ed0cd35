// The wait for events and the cheap pumps: what a window event arrives on (the X server's
// connection), what a termination signal makes readable, and whether a pump needs SDL's
// own, dear, pump at all.
#pragma once

#include <cstdint>

struct _XDisplay; // Xlib's Display, whose header brings macros we keep out of here

namespace trevlo {

// SDL's own pump of events runs at least this often, whatever arrived.
constexpr std::int64_t FULL_PUMP_US = 100000;

class SdlEventWait {
  public:
    using EventsQueued = int (*)(::_XDisplay*, int);
    // Xlib's display, its connection's descriptor and XEventsQueued (null and -1 on other
    // video drivers), the descriptor a termination signal makes readable (-1: none), and
    // how often SDL's own pump runs whatever arrived.
    void open(::_XDisplay* display, int x_connection, EventsQueued events_queued, int signal_fd,
              std::int64_t full_pump_us);
    ::_XDisplay* display() const { return display_; }

    // Whether a pump must run SDL's: false only where nothing can have come since.
    // `gamepads_open`: a pad's events come from the kernel, which only SDL's pump reads.
    bool events_may_be_waiting(std::int64_t now_us, bool gamepads_open);
    // SDL's pump ran and its last, empty, poll read whatever the connection held.
    void took_all_events(std::int64_t now_us);
    // The same inside a pause, where no pass counts the pumps.
    void took_all_events_in_pause();
    // A request to the X server (a present, the pointer shown or hidden): Xlib may take
    // events in with the answer, so the connection alone no longer tells.
    void request_sent() { all_events_taken_ = false; }
    // Sleeps `us` or until an event or a termination signal comes, whichever is first.
    void wait(std::int64_t us);

  private:
    bool connection_readable() const;

    ::_XDisplay* display_ = nullptr;
    int x_connection_ = -1;
    EventsQueued events_queued_ = nullptr;
    int signal_fd_ = -1;
    std::int64_t full_pump_us_ = FULL_PUMP_US;
    std::int64_t last_full_pump_us_ = 0;
    // Xlib's queue is empty: set by SDL's pump, whose last look found nothing, and by a
    // read that found nothing; cleared by a request. While it is set, the connection
    // itself says whether anything came.
    bool all_events_taken_ = false;
    // The last wait ran to its end with nothing arriving, and no pump came since.
    bool wait_saw_nothing_ = false;
};

} // namespace trevlo
