// The game in a real window: SDL2 shows the picture, takes the keyboard and the
// close button, and gives the clock and the sleeps.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "hosts/sdl/held_keys.h"
#include "hosts/sdl/window_conf.h"
#include "picture/present.h"
#include "picture/screen.h"
#include "picture/sharp_scale.h"
#include "platform/host.h"

struct _XDisplay; // Xlib's Display, whose header brings macros we keep out of here

namespace trevlo {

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

// SDL's own pump of events runs at least this often, whatever arrived.
constexpr std::int64_t FULL_PUMP_US = 100000;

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

// The pointer hides over the picture after this long without motion.
constexpr std::int64_t POINTER_IDLE_US = 2000000;

class SdlHost final : public Host {
  public:
    // Opens the window, or gives nothing and the reason in `error`.
    static std::unique_ptr<SdlHost> open(std::string& error, const SdlHostOptions& options = {});
    ~SdlHost() override;

    void present(const ScreenBuffer& screen) override;
    void pump_events() override;
    std::int64_t now_us() override;
    void wait_until_us(std::int64_t t) override;
    double seconds_since_midnight() override;
    [[noreturn]] void end_program() override;

  private:
    struct WindowDeleter {
        void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    };
    struct RendererDeleter {
        void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    };
    struct TextureDeleter {
        void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    };
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    struct ControllerCloser {
        void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
    };
    // The arrows in the order of a gamepad's directions: up, down, left, right.
    static constexpr int DIRECTIONS = 4;
    struct Gamepad {
        std::unique_ptr<SDL_GameController, ControllerCloser> controller;
        std::array<bool, DIRECTIONS> pad{}, stick{};
        std::array<std::int64_t, DIRECTIONS> next_repeat_us{};
    };

    SdlHost() = default;
    bool create(std::string& error, const SdlHostOptions& options);
    void finish_opening();
    WindowChoice starting_window();
    void remember_window();
    void close();
    // The program's end once everything the player owns is written: buffered output
    // flushed, nothing torn down.
    [[noreturn]] void leave_at_once(int status);
    void handle(const SDL_Event& event);
    void handle_window_event(const SDL_WindowEvent& event);
    void handle_key_down(const SDL_KeyboardEvent& key);
    void handle_raw_event(const SDL_SysWMmsg& message);
    void handle_text(const char* utf8);
    void toggle_fullscreen();
    void save_screenshot_of_picture();
    bool focus_lost() const;
    void wait_for_focus();
    void hide_idle_pointer();
    // Gamepads (sdl_gamepad.cpp).
    void open_gamepad_support();
    void handle_gamepad(const SDL_Event& event);
    void set_direction(Gamepad& pad, int direction, bool pad_held, bool stick_held);
    void repeat_held_directions();
    void restart_repeats();
    bool events_may_be_waiting();
    bool x_connection_readable() const;
    void ask_quick_exit();
    void take_termination_signal();
    void wait_for_x_or_signal(std::int64_t us);
    void log_pace(const char* what);
    bool open_presenter();
    bool open_renderer();
    void show_last_picture();
    void show_picture_before_first_sleep();
    void show(const ScreenBuffer& screen);
    void present_through_renderer(const ScreenBuffer& screen, const DrawnParts& drawn);
    void render_picture();
    void present_on_window_surface(const ScreenBuffer& screen, const DrawnParts& drawn);
    void redraw_window_surface(SDL_Surface* target);
    void blit_scaled(SDL_Surface* target, const PicturePlace& place);
    // The sharp fractional scale (sdl_renderer_present.cpp): false where the window
    // takes a whole factor, or pixels we do not write ourselves.
    bool present_sharp_on_window_surface(SDL_Surface* target, const ScreenBuffer& screen);
    bool redraw_sharp_window_surface(SDL_Surface* target);
    bool render_sharp_picture();
    void render_whole_factors();

    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
    std::unique_ptr<SDL_Texture, TextureDeleter> texture_;
    // Without a renderer the picture goes straight into the window's own pixels
    // (SDL_GetWindowSurface): the surface last drawn whole, bars and all. Any
    // other surface (after a resize) is drawn whole before changes are sent.
    SDL_Surface* framed_surface_ = nullptr;
    bool sdl_started_ = false;
    bool focus_pause_ = true;
    // A window that never had the keyboard (no window manager gave it) is not paused.
    bool had_focus_ = false, has_focus_ = false;
    std::string window_conf_;
    WindowChoice remembered_;
    bool fullscreen_from_command_line_ = false, fullscreen_switched_ = false;
    std::int64_t last_pointer_motion_us_ = 0;
    bool pointer_hidden_ = false;
    // The folder the program started in: screenshots go there, unless they go into the
    // pictures folder, even when a playback runs in a folder of its own.
    int start_folder_ = -1;
    bool screenshots_in_pictures_ = false;
    ScaleRule scale_rule_ = ScaleRule::sharp;
    // The sharp fractional scale into the window's pixels: the scaler fit for the surface
    // it last drew whole, at that fit.
    SharpScaler sharp_;
    SDL_Surface* sharp_surface_ = nullptr;
    PictureFit sharp_fit_;
    // Through a renderer: the picture enlarged by the next whole factor, drawn into this
    // texture without smoothing and from it scaled down with linear filtering.
    std::unique_ptr<SDL_Texture, TextureDeleter> enlarged_;
    int enlarged_factor_ = 0;
    bool renderer_sharp_ = false;
    std::map<SDL_JoystickID, Gamepad> gamepads_;
    // The X server's connection, which any window event arrives on (-1 on other
    // video drivers): a wait sleeps until it or a termination signal is readable.
    int x_connection_ = -1;
    // Xlib's display and its XEventsQueued, from the library SDL loaded (null on other
    // video drivers): how a pump learns cheaply whether any event came.
    ::_XDisplay* x_display_ = nullptr;
    int (*events_queued_)(::_XDisplay*, int) = nullptr;
    std::int64_t last_full_pump_us_ = 0;
    std::int64_t full_pump_us_ = FULL_PUMP_US;
    // Xlib's queue is empty: set by SDL's pump, whose last look found nothing, and by a
    // read that found nothing; cleared by a present, as Xlib may take events in with the
    // X server's answer, and by any other request. While it is set, the connection
    // itself says whether anything came.
    bool all_events_taken_ = false;
    // The last wait ran to its end with nothing arriving, and no pump came since.
    bool wait_saw_nothing_ = false;
    // TREVLO3_PACE_LOG names a file that gets a line with the time (now_us) of
    // each present and quick-exit request, of the first picture shown early ("first") and of
    // the end ("end"), for tools/measure.sh and the tests.
    std::unique_ptr<std::FILE, FileCloser> pace_log_;
    // Set by a Ctrl+letter press: text input that follows it is the letter
    // again on some systems and is dropped, so the key arrives only once. Set too by a
    // press of a key held from before the first focus, whose text is no more typed.
    bool drop_text_of_key_ = false;
    // The keys held when the window first had the keyboard, from X's raw events (SDL
    // says nothing of them), and whether the press SDL reports next is one of them.
    HeldKeys held_keys_;
    bool drop_next_press_ = false;
    // The window's size before fullscreen, to come back to.
    int windowed_width_ = SCREEN_WIDTH, windowed_height_ = SCREEN_HEIGHT;
    // Set by the first picture shown, early or presented.
    bool shown_anything_ = false;
    // The colour indices of the picture the window shows: a present converts only
    // what differs from them, and a new surface is drawn from them.
    ScreenBuffer shown_{};
    // The picture in window colours, for the renderer's texture and for windows
    // whose pixels SDL has to convert.
    std::array<std::uint32_t, SCREEN_WIDTH * SCREEN_HEIGHT> argb_{};
};

} // namespace trevlo
