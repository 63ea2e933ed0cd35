// The window host on Windows: the ends from outside the window are the console's (Ctrl+C,
// Ctrl+Break, its close button, when the game was started from one) and the session's
// (logging off, shutting down); each runs the quick exit, which saves. SDL's own Windows
// driver takes every event, so a wait is SDL's own. Called once the window is open.
#include <atomic>
#include <cstdlib>
#include <cwchar>

#include "hosts/sdl/sdl_system.h"
#include "platform/new_file.h"
#include "platform/system.h"

// Last: its macros (NEAR, DELETE) would rename the game's own names.
#include <windows.h>

namespace trevlo {

namespace {
std::atomic<bool> end_asked{false};
// The session ends once WM_ENDSESSION is answered: the quick exit then runs inside it, and
// the end touches no window any more.
bool session_ending = false;

// A wait for events ends at once.
void wake_the_window() {
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
}

// On a thread of Windows' own. Ctrl+C and Ctrl+Break are answered at once and the next pump
// runs the quick exit; the console's close and the session's end end the program as soon as
// the handler returns, so it waits while the game saves and ends (Windows gives it 5 s).
BOOL WINAPI on_console_event(DWORD event) {
    end_asked = true;
    wake_the_window();
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    ::Sleep(5000);
    return TRUE;
}

// The session's messages are sent to the window, straight into its procedure (SDL's hook of
// Windows messages sees only those posted to its queue): SDL's procedure is wrapped.
WNDPROC sdl_window_procedure = nullptr;

LRESULT CALLBACK on_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_QUERYENDSESSION) {
        end_asked = true; // the next pump saves and ends, while the session waits
    } else if (message == WM_ENDSESSION && wparam) {
        session_ending = true;
        request_quick_exit();
        at_step_boundary(); // saves and ends, unless a quick exit is already under way
    }
    return ::CallWindowProcW(sdl_window_procedure, window, message, wparam, lparam);
}

// SDL's window on this thread, of SDL's own window class.
BOOL CALLBACK wrap_sdl_window(HWND window, LPARAM) {
    wchar_t name[16] = L"";
    ::GetClassNameW(window, name, 16);
    if (std::wcscmp(name, L"SDL_app") != 0) return TRUE;
    sdl_window_procedure = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(on_window_message)));
    return FALSE;
}
} // namespace

void install_termination_signal_handlers() {
    ::SetConsoleCtrlHandler(on_console_event, TRUE);
    if (sdl_window_procedure == nullptr)
        ::EnumThreadWindows(::GetCurrentThreadId(), wrap_sdl_window, 0);
}

int termination_signal_fd() {
    return -1;
}

// Windows has no display to lose; the session's end is the one end that must not wait for
// the window.
void save_when_the_display_is_lost() {}

bool display_lost() {
    return session_ending;
}

int init_video_quietly() {
    return SDL_Init(SDL_INIT_VIDEO);
}

// Direct3D, which Windows always has.
bool graphics_device_present() {
    return true;
}

::_XDisplay* x_display_of(SDL_Window*) {
    return nullptr;
}

int x_connection_of(::_XDisplay*) {
    return -1;
}

// Windows' raw messages are not looked at: no key held at the first focus is held back here.
RawKeyboardEvent raw_keyboard_event(const SDL_SysWMmsg&) {
    return {};
}

bool keys_down_now(::_XDisplay*, KeySet&) {
    return false;
}

EventsQueued events_queued_function() {
    return nullptr;
}

bool take_termination_request() {
    return end_asked.exchange(false);
}

int open_start_folder() {
    return CURRENT_FOLDER;
}

void close_start_folder(int) {}

std::tm local_time(std::time_t seconds) {
    std::tm local{};
    localtime_s(&local, &seconds);
    return local;
}

void end_at_once(int status) {
    std::_Exit(status);
}

// Windows has no X connection: the window's events are SDL's to wait for.
bool readable_now(int) {
    return false;
}

bool wait_for_readable(int, int, std::int64_t us) {
    return SDL_WaitEventTimeout(nullptr, static_cast<int>(us / 1000)) != 0;
}

} // namespace trevlo
