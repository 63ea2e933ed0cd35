// What the window host does in its own way on each system (sdl_system_posix.cpp,
// sdl_system_windows.cpp): starting SDL, the ends that come from outside the window (the
// signals; on Windows the console and the end of the session), the X connection where
// there is one, the folder for screenshots, the local time and the end at once.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <ctime>

#include "hosts/sdl/held_keys.h"

struct _XDisplay; // Xlib's Display

namespace trevlo {

// SDL's video started, its drivers that cannot start kept quiet (0, or SDL's error).
int init_video_quietly();

// A graphics device for SDL's renderer to draw on is there.
bool graphics_device_present();

// The X display of an X11 window, or null on other drivers; its connection's descriptor;
// XEventsQueued from the libX11 SDL loaded (the game links no X library of its own).
::_XDisplay* x_display_of(SDL_Window* window);
int x_connection_of(::_XDisplay* display);
using EventsQueued = int (*)(::_XDisplay*, int);
constexpr int QUEUED_AFTER_READING = 1; // Xlib's QueuedAfterReading
EventsQueued events_queued_function();
// Whether `fd` has something to read at once; a wait until `fd` or `other_fd` has (a
// negative one is left out), at most `us`: false when the time ran out with nothing.
bool readable_now(int fd);
bool wait_for_readable(int fd, int other_fd, std::int64_t us);

// What a raw event of the window system (SDL_SYSWMEVENT) says of the keyboard: the window
// got it, or a key (by the window system's number) went down or up. Only X11 says.
struct RawKeyboardEvent {
    enum class Kind { other, focus_in, press, release };
    Kind kind = Kind::other;
    int key = 0;
};
RawKeyboardEvent raw_keyboard_event(const SDL_SysWMmsg& message);
// The keys down at this moment (false where the window system does not tell).
bool keys_down_now(::_XDisplay* display, KeySet& down);

// SIGINT, SIGTERM and SIGHUP become the quick exit at the next pump of events; SIGXFSZ and
// SIGPIPE are ignored.
void install_termination_signal_handlers();
// Readable once such a signal came, so a wait for events ends at once (-1: none).
int termination_signal_fd();

// Once the window is open: losing the display (the X connection broken, an X error such as
// the window destroyed from outside) prints one line on stderr, runs the quick exit, which
// saves, and ends with status 1. True from then on, so that the end touches no X.
void save_when_the_display_is_lost();
bool display_lost();

// An end asked for from outside the window (a signal, the console's Ctrl+C or close)
// came since the last call.
bool take_termination_request();

// The folder the program started in, for screenshots: a descriptor, or CURRENT_FOLDER
// (platform/new_file.h) where a system has none.
int open_start_folder();
void close_start_folder(int folder);

std::tm local_time(std::time_t seconds);

// Ends at once with `status`, running nothing more (the file is saved already).
[[noreturn]] void end_at_once(int status);

} // namespace trevlo
