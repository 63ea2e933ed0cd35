// The game in a real window: SDL2 shows the picture, takes the keyboard and the
// close button, and gives the clock and the sleeps. The host ties its parts: what
// presents, the gamepads, the wait for events and the pace log.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "hosts/sdl/held_keys.h"
#include "hosts/sdl/pace_log.h"
#include "hosts/sdl/sdl_event_wait.h"
#include "hosts/sdl/sdl_gamepads.h"
#include "hosts/sdl/sdl_presenter.h"
#include "hosts/sdl/window_conf.h"
#include "picture/screen.h"
#include "picture/sharp_scale.h"
#include "platform/fault.h"
#include "platform/host.h"

namespace trevlo {

// What the command line may ask of the window.
struct SdlHostOptions {
    // Freeze at the next poll while the window, having had the keyboard, has lost it.
    bool focus_pause = true;
    // Fullscreen or not for this run, over what window.conf remembers.
    std::optional<bool> fullscreen;
    // Screenshots go into the player's pictures folder (false: the folder the program
    // started in).
    bool screenshots_in_pictures = false;
    // Sharp fractional scaling where whole factors leave much of the window black, or
    // whole factors only.
    ScaleRule scale = ScaleRule::sharp;
    // How often SDL's own pump of events runs whatever arrived (the tests of the cheap
    // pumps make it rare).
    std::int64_t full_pump_us = FULL_PUMP_US;
};

constexpr const char* WINDOW_TITLE = "Trevlo 3: Vembrolaxis";
constexpr const char* PAUSED_WINDOW_TITLE = "Trevlo 3: Vembrolaxis (paused)";

// The pointer hides over the picture after this long without motion.
constexpr std::int64_t POINTER_IDLE_US = 2000000;

class SdlHost final : public Host {
  public:
    // Opens the window, or says why it could not.
    static Result<std::unique_ptr<SdlHost>> open(const SdlHostOptions& options = {});
    ~SdlHost() override;

    void present(const ScreenBuffer& screen) override;
    void pump_events() override;
    std::int64_t now_us() override;
    void wait_until_us(std::int64_t t) override;
    double seconds_since_midnight() override;
    [[noreturn]] void end_program() override;
    // The status the program ends with when the game ends (0 unless said here): a recording
    // or trace that could not be written whole is no run that went well.
    void end_with_status(int status) { end_status_ = status; }

  private:
    struct WindowDeleter {
        void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    };

    SdlHost() = default;
    Fault create(const SdlHostOptions& options);
    void finish_opening();
    WindowChoice starting_window();
    WindowChoice window_that_fits(const WindowFrame& frame);
    int display_of_window() const;
    void fit_with_frame();
    void remember_window();
    void close();
    // The program's end once everything the player owns is written: buffered output
    // flushed, nothing torn down.
    [[noreturn]] void leave_at_once(int status);
    void show_unsaid_lines_without_the_window();
    void show(const ScreenBuffer& screen);
    void show_picture_before_first_sleep();
    void handle(const SDL_Event& event);
    void handle_window_event(const SDL_WindowEvent& event);
    void handle_key_down(const SDL_KeyboardEvent& key);
    void handle_raw_event(const SDL_SysWMmsg& message);
    void handle_text(const char* utf8);
    void toggle_fullscreen();
    void save_screenshot_of_picture();
    bool focus_lost() const;
    void wait_for_focus();
    void show_paused();
    void show_playing();
    const ScreenBuffer& game_picture() const;
    void hide_idle_pointer();
    void ask_quick_exit();
    void take_termination_signal();

    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    SdlPresenter presenter_;
    SdlGamepads gamepads_;
    SdlEventWait wait_;
    PaceLog pace_log_;
    bool sdl_started_ = false;
    bool focus_pause_ = true;
    // A window that never had the keyboard (no window manager gave it) is not paused.
    bool had_focus_ = false, has_focus_ = false;
    // While the focus pause lasts the window shows the game's picture with a notice over
    // it, in a copy: the game's own picture, as shown, comes back after the pause, and
    // screenshots are of it.
    bool paused_ = false;
    ScreenBuffer game_picture_{}, paused_picture_{};
    std::string window_conf_;
    WindowChoice remembered_;
    bool fullscreen_from_command_line_ = false, fullscreen_switched_ = false;
    // The window's size before fullscreen, to come back to.
    int windowed_width_ = SCREEN_WIDTH, windowed_height_ = SCREEN_HEIGHT;
    std::int64_t last_pointer_motion_us_ = 0;
    bool pointer_hidden_ = false;
    // The folder the program started in: screenshots go there, unless they go into the
    // pictures folder, even when a playback runs in a folder of its own.
    int start_folder_ = -1;
    bool screenshots_in_pictures_ = false;
    // Set by a Ctrl+letter press: text input that follows it is the letter
    // again on some systems and is dropped, so the key arrives only once. Set too by a
    // press of a key held from before the first focus, whose text is no more typed.
    bool drop_text_of_key_ = false;
    // The keys held when the window first had the keyboard, from X's raw events (SDL
    // says nothing of them), and whether the press SDL reports next is one of them.
    HeldKeys held_keys_;
    bool drop_next_press_ = false;
    int end_status_ = 0;
};

} // namespace trevlo
