// The SDL2 window: opening it at the largest whole scale with its parts, presenting, the
// clocks and the end. Its events are in sdl_events.cpp.
#include "hosts/sdl/sdl_host.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "hosts/sdl/sdl_system.h"
#include "hosts/sdl/window_icon.h"
#include "platform/file_keeping.h"
#include "platform/new_file.h"
#include "platform/system.h"

namespace trevlo {

namespace {
// Without a display SDL falls back to drawing offscreen: a game nobody can see or
// play. Only a driver asked for by name (SDL_VIDEODRIVER) may be one of those.
bool only_an_invisible_driver() {
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view name = driver != nullptr ? driver : "";
    return name == "offscreen" || name == "dummy";
}
} // namespace

Result<std::unique_ptr<SdlHost>> SdlHost::open(const SdlHostOptions& options) {
    std::unique_ptr<SdlHost> host(new SdlHost());
    if (Fault fault = host->create(options)) return fault;
    return host;
}

SdlHost::~SdlHost() {
    close();
    close_start_folder(start_folder_);
}

Fault SdlHost::create(const SdlHostOptions& options) {
    auto failed = [] { return Fault(FaultKind::other, SDL_GetError()); };
    // Our own handlers turn SIGINT and SIGTERM into the quick exit, which saves.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetMainReady();
    if (init_video_quietly() != 0) return failed();
    sdl_started_ = true;
    if (only_an_invisible_driver()) {
        return Fault(FaultKind::other, "no display found");
    }

    focus_pause_ = options.focus_pause;
    screenshots_in_pictures_ = options.screenshots_in_pictures;
    start_folder_ = open_start_folder();
    window_conf_ = window_conf_path();
    remembered_ = read_window_conf(window_conf_);
    WindowChoice start = starting_window();
    if (options.fullscreen) {
        start.fullscreen = *options.fullscreen;
        fullscreen_from_command_line_ = true;
    }
    windowed_width_ = start.width;
    windowed_height_ = start.height;
    window_.reset(SDL_CreateWindow(
        WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, start.width, start.height,
        SDL_WINDOW_RESIZABLE | (start.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0)));
    if (!window_) return failed();
    SDL_SetWindowMinimumSize(window_.get(), SCREEN_WIDTH, SCREEN_HEIGHT);

    if (!presenter_.open(window_.get(), options.scale)) return failed();
    pace_log_.open_from_environment();
    install_termination_signal_handlers();
    ::_XDisplay* display = x_display_of(window_.get());
    if (display != nullptr) {
        wait_.open(display, x_connection_of(display), events_queued_function(),
                   termination_signal_fd(), options.full_pump_us);
        // X's own events until the keys held at the first focus are let go.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    } else {
        wait_.open(nullptr, -1, nullptr, termination_signal_fd(), options.full_pump_us);
    }
    // Its pump takes X's events in: only now that the keys held at the first focus are watched.
    if (!start.fullscreen) fit_with_frame();
    save_when_the_display_is_lost();
    SDL_StartTextInput();
    last_pointer_motion_us_ = now_us();
    return {};
}

// What the title need not wait for: the icon (the desktop takes it whenever it comes)
// and the gamepads (a pad already plugged in arrives as if plugged in now).
void SdlHost::finish_opening() {
    set_window_icon(window_.get());
    gamepads_.open_support();
}

// The size window.conf remembers, made to fit this desktop with the window's frame around
// it; else the largest whole scale of the picture that fits so.
WindowChoice SdlHost::window_that_fits(const WindowFrame& frame) {
    SDL_Rect usable{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    const bool desktop_known = SDL_GetDisplayUsableBounds(display_of_window(), &usable) == 0;
    const WindowChoice room = room_inside_frame(usable.w, usable.h, frame);
    WindowChoice start = remembered_;
    if (start.width > 0 && start.height > 0) {
        if (desktop_known) start = clamp_to_desktop(start, room.width, room.height);
        return start;
    }
    const WindowChoice whole = largest_whole_window(room);
    start.width = whole.width;
    start.height = whole.height;
    return start;
}

// Before the window is shown its frame is not known: none is counted.
WindowChoice SdlHost::starting_window() {
    return window_that_fits(WindowFrame{});
}

int SdlHost::display_of_window() const {
    return window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_.get())) : 0;
}

// The window manager says what frame it gives the window (_NET_FRAME_EXTENTS) before it
// shows the window, which SDL waits for as it creates it: the news is in by now, and one
// pump of events hands it to SDL. Only now is it known whether the window fits with its
// frame, title bar and all. It is made to fit and put in the middle of the usable desktop,
// frame included, before anything is drawn in it. (The events the pump took wait in SDL's
// queue for the first pump of the game.)
void SdlHost::fit_with_frame() {
    SDL_Window* window = window_.get();
    SDL_PumpEvents();
    WindowFrame frame;
    if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
        frame = WindowFrame{};
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display_of_window(), &usable) != 0) return;
    const WindowChoice fits = window_that_fits(frame);
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (width != fits.width || height != fits.height)
        SDL_SetWindowSize(window, fits.width, fits.height);
    windowed_width_ = fits.width;
    windowed_height_ = fits.height;
    // SDL places the inside of the window: the frame goes around it.
    const int outer_width = fits.width + std::max(0, frame.left) + std::max(0, frame.right);
    const int outer_height = fits.height + std::max(0, frame.top) + std::max(0, frame.bottom);
    SDL_SetWindowPosition(
        window, usable.x + std::max(0, (usable.w - outer_width) / 2) + std::max(0, frame.left),
        usable.y + std::max(0, (usable.h - outer_height) / 2) + std::max(0, frame.top));
}

// At the end: the window's size (in a window) and whether it is fullscreen, for the
// next start. A --fullscreen or --window of this run is not remembered, unless the
// player switched with Alt+Enter since.
void SdlHost::remember_window() {
    if (!window_ || window_conf_.empty()) return;
    WindowChoice end;
    end.fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
    if (end.fullscreen) {
        end.width = windowed_width_;
        end.height = windowed_height_;
    } else {
        SDL_GetWindowSize(window_.get(), &end.width, &end.height);
    }
    if (fullscreen_from_command_line_ && !fullscreen_switched_)
        end.fullscreen = remembered_.fullscreen;
    if (end.width == remembered_.width && end.height == remembered_.height &&
        end.fullscreen == remembered_.fullscreen)
        return; // nothing new to remember
    // A window.conf that cannot be written is a convenience lost, said nowhere: stderr
    // at the end is for the save of the player's own file.
    write_window_conf(window_conf_, end);
}

void SdlHost::close() {
    gamepads_.close();
    pace_log_.flush();
    presenter_.close();
    window_.reset();
    if (sdl_started_) SDL_Quit();
    sdl_started_ = false;
}

// Only what changed since the last picture is converted and sent: most of a frame
// stays as it was. A picture with no change sends nothing.
void SdlHost::present(const ScreenBuffer& screen) {
    const bool first = !presenter_.shown_anything();
    show(screen);
    pace_log_.note("present", now_us());
    if (first) finish_opening();
}

// The program's first sleep is the first pause of the title, which is drawn by then: it is
// shown at once, not a pause later at the first poll. This is no present of the pace (the
// first poll presents as ever, finding nothing new), so the game's clock and what a
// recording traces stay as they were; the pace log calls it "first".
void SdlHost::show_picture_before_first_sleep() {
    if (presenter_.shown_anything()) return;
    show(trevlo::screen());
    pace_log_.note("first", now_us());
    finish_opening();
}

void SdlHost::show(const ScreenBuffer& screen) {
    // Waiting for the X server's answer, Xlib may take events in with it.
    wait_.request_sent();
    presenter_.show(screen);
}

std::int64_t SdlHost::now_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// One wait that any event ends (SdlEventWait): the caller has just taken every event.
void SdlHost::wait_until_us(std::int64_t t) {
    show_picture_before_first_sleep();
    const std::int64_t left = t - now_us();
    if (left > 0) wait_.wait(left);
}

double SdlHost::seconds_since_midnight() {
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t whole_seconds = system_clock::to_time_t(now);
    const std::tm local = local_time(whole_seconds);
    const double fraction =
        duration<double>(now - system_clock::from_time_t(whole_seconds)).count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

// By now the player's file is saved (written, flushed, renamed, its folder flushed). What
// is left to keep is window.conf and what stdio holds back (the pace log, stdout, stderr).
// The rest of a teardown would only give back what the process owns anyway, at several
// milliseconds: the kernel closes the X connection, and with it the X server destroys the
// window and drops the shared memory of its pixels (SDL marks it removed once attached);
// the gamepads' devices close with their descriptors.
void SdlHost::end_program() {
    // After a lost display Xlib must not be used again, not even for the window's size.
    if (display_lost()) leave_at_once(1);
    remember_window();
    leave_at_once(end_status_);
}

void SdlHost::leave_at_once(int status) {
    pace_log_.note("end", now_us());
    pace_log_.flush();
    std::fflush(nullptr);
    show_unsaid_lines_without_the_window();
    end_at_once(status);
}

// A line the player must see that had no console to go to (a save that could not be made:
// Windows, started from the Start menu or a double-click) is shown in a message box, once
// the window is gone: a box behind a window that stays open would go unseen, and the end
// at once skips what runs at exit. With nothing to say the end stays at once; a session
// that is ending waits for nobody to read a box.
void SdlHost::show_unsaid_lines_without_the_window() {
    if (!lines_left_unsaid() || display_lost()) return;
    presenter_.close();
    window_.reset();
    show_unsaid_lines();
}

} // namespace trevlo
