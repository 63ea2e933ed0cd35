// The window host on a POSIX system with X: SDL started quietly, the termination signals,
// the X connection watched for events and for its loss, the start folder as a descriptor.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "hosts/sdl/sdl_system.h"
#include "platform/system.h"

// Last: it brings Xlib's macros (None, Status, True) with the X11 window details.
#include <SDL_syswm.h>

namespace trevlo {

static_assert(QUEUED_AFTER_READING == QueuedAfterReading);

namespace {
// SDL_Init connects to the desktop's session bus (the screensaver, input methods). Where
// there is none (a bare X server, a remote X session), libdbus would start one through
// dbus-launch: a fork and a search of the PATH before the first picture, and a bus daemon
// that nothing of ours uses and that outlives the game. An address that names no bus
// makes SDL go on without one at once; a bus that exists is left to be found as before.
void skip_starting_a_session_bus() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && *runtime != '\0') {
        const std::string bus = std::string(runtime) + "/bus";
        if (::access(bus.c_str(), F_OK) == 0) return;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

// The window's class is the desktop entry's id, however the game was started (from a
// terminal SDL would name it after the program's file): docks and task switchers match
// the window to the menu's entry by it. A class the player sets in SDL's variables stays.
void name_the_window_class() {
    ::setenv("SDL_VIDEO_X11_WMCLASS", TREVLO_APP_ID, 0);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", TREVLO_APP_ID, 0);
}
} // namespace

// SDL tries one video driver after another, and some drivers' libraries complain
// on stderr when their display is missing; the one line we print says what matters.
int init_video_quietly() {
    skip_starting_a_session_bus();
    name_the_window_class();
    std::fflush(stderr);
    const int saved_stderr = dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (saved_stderr >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    const int result = SDL_Init(SDL_INIT_VIDEO);
    if (saved_stderr >= 0) {
        dup2(saved_stderr, STDERR_FILENO);
        ::close(saved_stderr);
    }
    if (null >= 0) ::close(null);
    return result;
}

// A renderer that draws on a graphics card needs a graphics device from the kernel.
// Without one, SDL's renderer is OpenGL drawn on the CPU (Mesa's llvmpipe): many
// times dearer per picture than our own scaling, with tens of megabytes of memory
// and tens of milliseconds of start-up, so it is not even tried.
bool graphics_device_present() {
#ifdef __linux__
    return access("/dev/dri", F_OK) == 0 || access("/dev/nvidia0", F_OK) == 0;
#else
    return true;
#endif
}

// The X display of an X11 window, or null on other drivers.
::_XDisplay* x_display_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return nullptr;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return info.info.x11.display;
#endif
    return nullptr;
}

// XEventsQueued from the libX11 SDL loaded: the game links no X library of its own.
EventsQueued events_queued_function() {
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr) return nullptr;
    auto function = reinterpret_cast<EventsQueued>(::dlsym(x11, "XEventsQueued"));
    ::dlclose(x11); // SDL holds the library open
    return function;
}

RawKeyboardEvent raw_keyboard_event(const SDL_SysWMmsg& message) {
    RawKeyboardEvent raw;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message.subsystem != SDL_SYSWM_X11) return raw;
    const XEvent& event = message.msg.x11.event;
    if (event.type == KeyPress || event.type == KeyRelease) {
        raw.kind = event.type == KeyPress ? RawKeyboardEvent::Kind::press
                                          : RawKeyboardEvent::Kind::release;
        raw.key = static_cast<int>(event.xkey.keycode);
    } else if (event.type == FocusIn) {
        // As SDL takes it: not the focus moving within the window, to the pointer, or
        // handed round by a grab.
        const XFocusChangeEvent& focus = event.xfocus;
        if (focus.detail != NotifyInferior && focus.detail != NotifyPointer &&
            focus.mode != NotifyGrab && focus.mode != NotifyUngrab)
            raw.kind = RawKeyboardEvent::Kind::focus_in;
    }
#else
    (void)message;
#endif
    return raw;
}

// XQueryKeymap from the libX11 SDL loaded: 32 bytes, a bit for each keycode.
bool keys_down_now(::_XDisplay* display, KeySet& down) {
    if (display == nullptr) return false;
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr) return false;
    using QueryKeymap = int (*)(Display*, char*);
    auto query = reinterpret_cast<QueryKeymap>(::dlsym(x11, "XQueryKeymap"));
    ::dlclose(x11); // SDL holds the library open
    char keys[32] = {};
    if (query == nullptr || query(display, keys) == 0) return false;
    down.reset();
    for (std::size_t key = 0; key < down.size(); ++key)
        if ((static_cast<unsigned char>(keys[key / 8]) >> (key % 8)) & 1u) down.set(key);
    return true;
}

int x_connection_of(::_XDisplay* display) {
    return ConnectionNumber(display);
}

namespace {
// Set by the handler of SIGINT, SIGTERM and SIGHUP, which may do little else safely;
// the next pump of events turns it into the quick exit.
volatile std::sig_atomic_t termination_signalled = 0;
// The handler also writes a byte into this pipe, which ends a wait for events.
int signal_pipe[2] = {-1, -1};

extern "C" void note_termination_signal(int) {
    termination_signalled = 1;
    const int saved_errno = errno;
    if (signal_pipe[1] >= 0 && write(signal_pipe[1], "!", 1) < 0) {
        // Full: a wait ends anyway, the pipe is already readable.
    }
    errno = saved_errno;
}

void empty_signal_pipe() {
    char bytes[16];
    while (signal_pipe[0] >= 0 && read(signal_pipe[0], bytes, sizeof bytes) > 0) {
    }
}
} // namespace

int termination_signal_fd() {
    return signal_pipe[0];
}

void install_termination_signal_handlers() {
    if (signal_pipe[0] < 0 && pipe2(signal_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        signal_pipe[0] = signal_pipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = note_termination_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // The terminal the game was started from closed: save and end like SIGTERM.
    sigaction(SIGHUP, &action, nullptr);
    // A save beyond the file size limit then fails like one on a full disk (EFBIG) instead of
    // ending the program; a stderr nobody reads any more cannot end it either.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

// ---------------------------------------------------------------------------------------------
// The display lost. Xlib ends the program when its connection breaks (the X server ended, the
// client killed, a remote session dropped) and, through its default handler, on any protocol
// error (the window destroyed from outside). Its handlers are our last moment: they say so on
// stderr, run the quick exit, whose save touches no X, and end at once, since Xlib must not be
// used again. SDL opens libX11 itself; we take its handler setters from the library SDL
// loaded, so the game needs no X library of its own and none where SDL runs without X.

namespace {
bool display_is_lost = false;

void say(std::string_view line) {
    const std::string text = "trevlo3: " + std::string(line) + "\n";
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t wrote = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (wrote <= 0) return;
        done += static_cast<std::size_t>(wrote);
    }
}

[[noreturn]] void end_without_the_display(std::string_view why) {
    say(why);
    display_is_lost = true; // SdlHost::end_program must not touch SDL or X any more
    request_quick_exit();
    at_step_boundary(); // saves and ends, unless a quick exit is already under way
    ::_exit(1);
}

using ErrorTextGetter = int (*)(Display*, int, char*, int);
ErrorTextGetter get_error_text = nullptr;

extern "C" int on_x_io_error(Display*) {
    end_without_the_display("the connection to the display was lost");
}

extern "C" int on_x_error(Display* display, XErrorEvent* error) {
    char name[128] = "";
    if (get_error_text != nullptr) get_error_text(display, error->error_code, name, sizeof name);
    end_without_the_display("the window was lost (X error: " + std::string(name) + ", request " +
                            std::to_string(error->request_code) + ")");
}
} // namespace

bool display_lost() {
    return display_is_lost;
}

void save_when_the_display_is_lost() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr) return;
    using IoHandlerSetter = XIOErrorHandler (*)(XIOErrorHandler);
    using ErrorHandlerSetter = XErrorHandler (*)(XErrorHandler);
    auto set_io_handler = reinterpret_cast<IoHandlerSetter>(::dlsym(x11, "XSetIOErrorHandler"));
    auto set_handler = reinterpret_cast<ErrorHandlerSetter>(::dlsym(x11, "XSetErrorHandler"));
    get_error_text = reinterpret_cast<ErrorTextGetter>(::dlsym(x11, "XGetErrorText"));
    if (set_io_handler != nullptr) set_io_handler(on_x_io_error);
    // SDL's own handler ends the program through Xlib's default one; SDL puts its handlers
    // for the errors it expects in front of ours and back again, as it did with its own.
    if (set_handler != nullptr) set_handler(on_x_error);
    ::dlclose(x11); // SDL holds the library open
}

bool take_termination_request() {
    if (!termination_signalled) return false;
    termination_signalled = 0;
    empty_signal_pipe();
    return true;
}

int open_start_folder() {
    return ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void close_start_folder(int folder) {
    if (folder >= 0) ::close(folder);
}

std::tm local_time(std::time_t seconds) {
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

void end_at_once(int status) {
    ::_exit(status);
}

bool readable_now(int fd) {
    pollfd connection{fd, POLLIN, 0};
    return ::poll(&connection, 1, 0) != 0;
}

bool wait_for_readable(int fd, int other_fd, std::int64_t us) {
    pollfd ready[2] = {{fd, POLLIN, 0}, {other_fd, POLLIN, 0}};
    const timespec timeout{static_cast<std::time_t>(us / 1000000),
                           static_cast<long>(us % 1000000) * 1000};
    // A negative descriptor is left out. 0: the time ran out with nothing to read.
    return ppoll(ready, 2, &timeout, nullptr) != 0;
}

} // namespace trevlo
