// The game in a real window: SDL2 shows the picture, takes the keyboard and the
// close button, and gives the clock and the sleeps.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/present.h"
#include "platform/screen.h"

namespace trevlo {

// SIGINT, SIGTERM and SIGHUP become the quick exit at the next pump of events; SIGXFSZ and
// SIGPIPE are ignored.
void install_termination_signal_handlers();

// Once the window is open: losing the display (the X connection broken, an X error such as
// the window destroyed from outside) prints one line on stderr, runs the quick exit, which
// saves, and ends with status 1. True from then on, so that the end touches no X.
void save_when_the_display_is_lost();
bool display_lost();

class SdlHost final : public Host {
  public:
    // Opens the window, or gives nothing and the reason in `error`.
    static std::unique_ptr<SdlHost> open(std::string& error);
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

    SdlHost() = default;
    bool create(std::string& error);
    void close();
    void handle(const SDL_Event& event);
    void handle_key_down(const SDL_KeyboardEvent& key);
    void handle_text(const char* utf8);
    void toggle_fullscreen();
    bool open_presenter();
    bool open_renderer();
    void show_last_picture();
    void present_through_renderer(const ScreenBuffer& screen);
    void render_picture();
    void present_on_window_surface(const ScreenBuffer& screen);
    void redraw_window_surface(SDL_Surface* target);
    void blit_scaled(SDL_Surface* target, const PicturePlace& place);

    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
    std::unique_ptr<SDL_Texture, TextureDeleter> texture_;
    // Without a renderer the picture goes straight into the window's own pixels
    // (SDL_GetWindowSurface): the surface last drawn whole, bars and all. Any
    // other surface (after a resize) is drawn whole before changes are sent.
    SDL_Surface* framed_surface_ = nullptr;
    bool sdl_started_ = false;
    // Set by a Ctrl+letter press: text input that follows it is the letter
    // again on some systems and is dropped, so the key arrives only once.
    bool drop_text_of_ctrl_letter_ = false;
    // The window's size before fullscreen, to come back to.
    int windowed_width_ = SCREEN_WIDTH, windowed_height_ = SCREEN_HEIGHT;
    // The colour indices of the picture the window shows: a present converts only
    // what differs from them, and a new surface is drawn from them.
    ScreenBuffer shown_{};
    // The picture in window colours, for the renderer's texture and for windows
    // whose pixels SDL has to convert.
    std::array<std::uint32_t, SCREEN_WIDTH * SCREEN_HEIGHT> argb_{};
};

} // namespace trevlo
