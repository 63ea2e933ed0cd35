// Events of the SDL window: keys into the type-ahead buffer, text typed for names,
// Alt+Enter, PrintScreen, the close button and termination signals to the quick exit,
// the display lost (the X server gone, the window destroyed from outside) saving before
// the end, the pause while the window does not have the keyboard, the idle pointer.
#include <cstdio>
#include <string>
#include <string_view>

#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/sdl_keys.h"
#include "hosts/sdl/sdl_system.h"
#include "picture/cp437.h"
#include "picture/png/indexed_png.h"
#include "platform/folders.h"
#include "platform/keyboard.h"
#include "platform/new_file.h"
#include "platform/system.h"

namespace trevlo {

namespace {
bool is_enter(SDL_Keycode key) {
    return key == SDLK_RETURN || key == SDLK_KP_ENTER;
}
} // namespace

void SdlHost::pump_events() {
    take_termination_signal();
    if (wait_.events_may_be_waiting(now_us(), gamepads_.any_open())) {
        SDL_Event event;
        // SDL's last, empty, poll read whatever the X connection held.
        while (SDL_PollEvent(&event)) handle(event);
        wait_.took_all_events(now_us());
    }
    if (gamepads_.any_open()) gamepads_.repeat_held_directions(now_us());
    hide_idle_pointer();
    if (focus_lost()) wait_for_focus();
}

// A termination signal noted by its handler becomes the quick exit.
void SdlHost::take_termination_signal() {
    if (take_termination_request()) ask_quick_exit(); // the quick exit stays asked for
}

bool SdlHost::focus_lost() const {
    return focus_pause_ && had_focus_ && !has_focus_;
}

// The game freezes here, inside its poll or pause: the picture stays, no pass runs.
// Events are still taken, so F12, the close button and signals end it at once.
void SdlHost::wait_for_focus() {
    SDL_Event event;
    while (focus_lost() && !quick_exit_requested()) {
        take_termination_signal();
        // Any event, or a signal, ends the wait at once; the time out is only a guard.
        wait_until_us(now_us() + 100000);
        while (SDL_PollEvent(&event)) handle(event);
        wait_.took_all_events_in_pause();
        take_termination_signal();
    }
    gamepads_.restart_repeats(now_us()); // a direction held through the pause starts anew
}

void SdlHost::hide_idle_pointer() {
    const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
    const bool hide = fullscreen || now_us() - last_pointer_motion_us_ >= POINTER_IDLE_US;
    if (hide == pointer_hidden_) return;
    SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE); // only over our window
    pointer_hidden_ = hide;
    wait_.request_sent(); // a request to the X server: look again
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
        presenter_.show_last_picture();
        break;
    case SDL_MOUSEMOTION:
        last_pointer_motion_us_ = now_us();
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        gamepads_.handle(event, now_us());
        break;
    case SDL_WINDOWEVENT:
        handle_window_event(event.window);
        break;
    case SDL_SYSWMEVENT:
        handle_raw_event(*event.syswm.msg);
        break;
    default:
        break;
    }
}

void SdlHost::handle_window_event(const SDL_WindowEvent& window) {
    switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        had_focus_ = has_focus_ = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        has_focus_ = false;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        ask_quick_exit();
        break;
    // A long pause presents nothing: show the picture again at once.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        presenter_.surface_replaced(); // SDL makes the window's pixels anew
        presenter_.show_last_picture();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
        presenter_.show_last_picture();
        break;
    default:
        break;
    }
}

// X's event comes just before what SDL makes of it. A key held when the window first had
// the keyboard reaches it only as the keyboard's repeats, which SDL takes for a first
// press: they are dropped, text and all, until the key is let go.
void SdlHost::handle_raw_event(const SDL_SysWMmsg& message) {
    const RawKeyboardEvent raw = raw_keyboard_event(message);
    // SDL makes no press of a key it has no name for: only a press just before counts.
    drop_next_press_ = false;
    switch (raw.kind) {
    case RawKeyboardEvent::Kind::focus_in: {
        KeySet down;
        if (keys_down_now(wait_.display(), down)) held_keys_.first_focus(down);
        break;
    }
    case RawKeyboardEvent::Kind::press:
        drop_next_press_ = held_keys_.held_from_before(raw.key);
        break;
    case RawKeyboardEvent::Kind::release:
        held_keys_.released(raw.key);
        break;
    case RawKeyboardEvent::Kind::other:
        break;
    }
    if (!held_keys_.watching()) SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

void SdlHost::handle_key_down(const SDL_KeyboardEvent& press) {
    const SDL_Keycode key = press.keysym.sym;
    const std::uint16_t modifiers = press.keysym.mod;
    drop_text_of_key_ = drop_next_press_;
    if (drop_next_press_) {
        drop_next_press_ = false;
        return;
    }
    if (key == SDLK_F12) {
        ask_quick_exit(); // never a key for the game
        return;
    }
    if (is_enter(key) && (modifiers & KMOD_ALT) != 0) {
        if (press.repeat == 0) toggle_fullscreen();
        return;
    }
    // Desktops take PrintScreen for their own screenshots; Scroll Lock, beside it, they
    // leave to programs, and it gives the game no key.
    if (key == SDLK_PRINTSCREEN || key == SDLK_SCROLLLOCK) {
        if (press.repeat == 0) save_screenshot_of_picture();
        return;
    }
    std::optional<KeyText> game_key = key_from_sdl(key, modifiers);
    if (!game_key) return;
    // A letter that gives a key here is Ctrl+letter: its letter must not follow as text.
    drop_text_of_key_ = key >= SDLK_a && key <= SDLK_z;
    type_ahead_push(*game_key);
}

void SdlHost::ask_quick_exit() {
    pace_log_.note("quit", now_us());
    request_quick_exit();
}

void SdlHost::handle_text(const char* utf8) {
    if (drop_text_of_key_) {
        drop_text_of_key_ = false;
        return;
    }
    const std::string_view text(utf8);
    for (std::size_t pos = 0; pos < text.size();) {
        if (auto byte = cp437_from_unicode(next_code_point(text, pos)))
            type_ahead_push(KeyText::character(static_cast<char>(*byte)));
    }
}

namespace {
// The pictures folder, made when missing, opened for new files (-1 and the reason if not).
int open_pictures_folder(std::string& path, std::string& error) {
    const Result<std::string> made = make_player_folder(PlayerFolder::pictures);
    if (!made.ok()) {
        error = made.fault().words();
        return -1;
    }
    path = made.value();
    const Result<int> folder = open_folder(path);
    if (folder.ok()) return folder.value();
    error = "cannot open the folder " + path + ": " + folder.fault().words();
    return -1;
}
} // namespace

void SdlHost::save_screenshot_of_picture() {
    std::string name, error, path;
    const int folder = screenshots_in_pictures_
                           ? open_pictures_folder(path, error)
                           : (start_folder_ >= 0 ? start_folder_ : CURRENT_FOLDER);
    bool saved = false;
    if (folder >= 0 || folder == CURRENT_FOLDER) {
        const Result<std::string> saved_as = save_screenshot(folder, indexed_png(presenter_.shown()));
        saved = saved_as.ok();
        if (saved)
            name = saved_as.value();
        else
            error = saved_as.fault().words();
    }
    if (screenshots_in_pictures_) close_folder(folder);
    if (saved)
        std::fprintf(stderr, "trevlo3: screenshot saved as %s\n",
                     path_in_folder(path, name).c_str());
    else
        std::fprintf(stderr, "trevlo3: no screenshot: %s\n", error.c_str());
}

void SdlHost::toggle_fullscreen() {
    fullscreen_switched_ = true;
    const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!fullscreen) SDL_GetWindowSize(window_.get(), &windowed_width_, &windowed_height_);
    SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Back in a window, ask for the old size ourselves: without a window manager
    // to restore it, SDL would go on drawing for the desktop's size.
    if (fullscreen) SDL_SetWindowSize(window_.get(), windowed_width_, windowed_height_);
    presenter_.surface_replaced();
    presenter_.show_last_picture();
}

} // namespace trevlo
