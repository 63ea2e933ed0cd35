// Events of the SDL window: keys into the type-ahead buffer, text typed for names,
// Alt+Enter, the close button and termination signals to the quick exit.
#include <cerrno>
#include <csignal>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/sdl_host.h"
#include "platform/sdl_keys.h"
#include "platform/system.h"

namespace trevlo {

namespace {
// Set by the handler of SIGINT and SIGTERM, which may do little else safely;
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
}

namespace {
bool is_enter(SDL_Keycode key) {
    return key == SDLK_RETURN || key == SDLK_KP_ENTER;
}
} // namespace

void SdlHost::pump_events() {
    if (termination_signalled) {
        termination_signalled = 0; // the quick exit stays asked for
        empty_signal_pipe();
        ask_quick_exit();
    }
    // Asking the X server again after a wait that saw nothing would only find nothing.
    if (nothing_arrived_) {
        nothing_arrived_ = false;
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
}

void SdlHost::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        ask_quick_exit();
        break;
    case SDL_KEYDOWN:
        handle_key_down(event.key);
        break;
    case SDL_TEXTINPUT:
        handle_text(event.text.text);
        break;
    case SDL_RENDER_TARGETS_RESET:
        show_last_picture();
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            ask_quick_exit();
            break;
        // A long pause presents nothing: show the picture again at once.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            framed_surface_ = nullptr; // SDL makes the window's pixels anew
            show_last_picture();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
            show_last_picture();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void SdlHost::handle_key_down(const SDL_KeyboardEvent& press) {
    const SDL_Keycode key = press.keysym.sym;
    const std::uint16_t modifiers = press.keysym.mod;
    drop_text_of_ctrl_letter_ = false;
    if (key == SDLK_F12) {
        ask_quick_exit(); // never a key for the game
        return;
    }
    if (is_enter(key) && (modifiers & KMOD_ALT) != 0) {
        if (press.repeat == 0) toggle_fullscreen();
        return;
    }
    std::optional<KeyText> game_key = key_from_sdl(key, modifiers);
    if (!game_key) return;
    // A letter that gives a key here is Ctrl+letter: its letter must not follow as text.
    drop_text_of_ctrl_letter_ = key >= SDLK_a && key <= SDLK_z;
    type_ahead_push(*game_key);
}

void SdlHost::ask_quick_exit() {
    log_pace("quit");
    request_quick_exit();
}

void SdlHost::handle_text(const char* utf8) {
    if (drop_text_of_ctrl_letter_) {
        drop_text_of_ctrl_letter_ = false;
        return;
    }
    const std::string_view text(utf8);
    for (std::size_t pos = 0; pos < text.size();) {
        if (auto byte = cp437_from_unicode(next_code_point(text, pos)))
            type_ahead_push(KeyText::character(static_cast<char>(*byte)));
    }
}

void SdlHost::toggle_fullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!fullscreen) SDL_GetWindowSize(window_.get(), &windowed_width_, &windowed_height_);
    SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Back in a window, ask for the old size ourselves: without a window manager
    // to restore it, SDL would go on drawing for the desktop's size.
    if (fullscreen) SDL_SetWindowSize(window_.get(), windowed_width_, windowed_height_);
    framed_surface_ = nullptr;
    show_last_picture();
}

} // namespace trevlo
