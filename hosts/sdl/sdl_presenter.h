// What presents the picture on the SDL window: through a renderer on a graphics card, or
// straight into the window's own pixels, at whole factors or the sharp fractional scale.
// Only what changed since the last picture is converted and sent.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "picture/present.h"
#include "picture/screen.h"
#include "picture/sharp_scale.h"

namespace trevlo {

class SdlPresenter {
  public:
    // Chooses how pictures reach `window` (kept by the caller, open as long as this is)
    // and, through a renderer, shows the black picture; false and SDL's error if neither
    // way works.
    bool open(SDL_Window* window, ScaleRule rule);
    void close();

    // Shows the screen's picture; gives the window pixels sent to the display (empty:
    // nothing, as for a picture without a change).
    PictureRect show(const ScreenBuffer& screen);
    // Shows the picture shown last again, whole: the window was exposed, restored,
    // resized or switched to or from fullscreen.
    void show_last_picture();
    // SDL makes the window's pixels anew (a resize, fullscreen): draw the next one whole.
    void surface_replaced() {
        framed_surface_ = nullptr;
        sharp_surface_ = nullptr;
    }
    // The colour indices of the picture the window shows (for screenshots).
    const ScreenBuffer& shown() const { return shown_; }
    bool shown_anything() const { return shown_anything_; }

  private:
    struct RendererDeleter {
        void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    };
    struct TextureDeleter {
        void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    };

    bool open_renderer();
    PictureRect present_through_renderer(const ScreenBuffer& screen, const DrawnParts& drawn);
    PictureRect render_picture();
    PictureRect present_on_window_surface(const ScreenBuffer& screen, const DrawnParts& drawn);
    PictureRect redraw_window_surface(SDL_Surface* target);
    void blit_scaled(SDL_Surface* target, const PicturePlace& place);
    // The sharp fractional scale: nothing where the window takes a whole factor, or
    // pixels we do not write ourselves.
    std::optional<PictureRect> present_sharp_on_window_surface(SDL_Surface* target,
                                                               const ScreenBuffer& screen,
                                                               const DrawnParts& drawn);
    std::optional<PictureRect> redraw_sharp_window_surface(SDL_Surface* target);
    void upload_whole_argb();
    PictureFit renderer_fit() const;
    std::optional<PictureRect> present_sharp_through_renderer(const ScreenBuffer& screen,
                                                              const DrawnParts& drawn);
    bool sharp_texture_for(const PictureFit& fit);
    void draw_sharp_texture();
    PictureRect render_sharp_picture();
    void render_whole_factors();

    SDL_Window* window_ = nullptr;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
    std::unique_ptr<SDL_Texture, TextureDeleter> texture_;
    ScaleRule scale_rule_ = ScaleRule::sharp;
    // Without a renderer the picture goes straight into the window's own pixels
    // (SDL_GetWindowSurface): the surface last drawn whole, bars and all. Any
    // other surface (after a resize) is drawn whole before changes are sent.
    SDL_Surface* framed_surface_ = nullptr;
    // The sharp fractional scale into the window's pixels: the scaler fit for the surface
    // it last drew whole, at that fit (through a renderer, for the sharp texture).
    SharpScaler sharp_;
    SDL_Surface* sharp_surface_ = nullptr;
    PictureFit sharp_fit_;
    // Through a renderer at the sharp scale: the scaler's pixels at sharp_fit_'s size and
    // the texture they are sent to, drawn one to one; fresh while both show shown_.
    std::unique_ptr<SDL_Texture, TextureDeleter> sharp_texture_;
    std::vector<std::uint32_t> sharp_pixels_;
    bool sharp_texture_fresh_ = false;
    bool renderer_sharp_ = false;
    // argb_ and the 1x texture lag shown_ while the sharp texture shows the pictures.
    bool argb_stale_ = false;
    // Set by the first picture shown.
    bool shown_anything_ = false;
    // The colour indices of the picture the window shows: a present converts only
    // what differs from them, and a new surface is drawn from them.
    ScreenBuffer shown_{};
    // The picture in window colours, for the renderer's texture and for windows
    // whose pixels SDL has to convert.
    std::array<std::uint32_t, SCREEN_WIDTH * SCREEN_HEIGHT> argb_{};
};

} // namespace trevlo
