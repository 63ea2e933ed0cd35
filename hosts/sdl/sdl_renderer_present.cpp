// The sharp fractional scale on the SDL window, where a whole factor would leave much of it
// black (picture/sharp_scale.h): through a renderer, the picture drawn without smoothing into
// a texture at the next whole factor and that scaled down with linear filtering; into the
// window's own pixels, by our scaler, only where the picture changed.
#include <SDL.h>

#include "hosts/sdl/sdl_host.h"
#include "picture/present.h"
#include "picture/sharp_scale.h"

namespace trevlo {

namespace {
// 32-bit pixels with red, green and blue where 0x00RRGGBB has them: what we write ourselves.
bool pixels_we_write(const SDL_Surface& surface) {
    const SDL_PixelFormat& f = *surface.format;
    return f.BytesPerPixel == 4 && f.Rmask == 0x00FF0000u && f.Gmask == 0x0000FF00u &&
           f.Bmask == 0x000000FFu && surface.pitch % 4 == 0;
}

std::uint32_t* pixel_at(const SDL_Surface& surface, int x, int y) {
    return static_cast<std::uint32_t*>(surface.pixels) + y * (surface.pitch / 4) + x;
}

// The enlarged texture in the window's own pixel format where the renderer has it: SDL's
// software renderer scales linearly only between equal formats, and converts the whole
// picture twice a frame otherwise. A graphics card takes the usual ARGB.
Uint32 enlarged_format(SDL_Renderer* renderer, SDL_Window* window) {
    const Uint32 window_format = SDL_GetWindowPixelFormat(window);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (info.texture_formats[i] == window_format) return window_format;
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

bool same_fit(const PictureFit& a, const PictureFit& b) {
    return a.whole == b.whole && a.x == b.x && a.y == b.y && a.width == b.width &&
           a.height == b.height && a.enlarge == b.enlarge;
}
} // namespace

bool SdlHost::present_sharp_on_window_surface(SDL_Surface* target, const ScreenBuffer& screen) {
    const PictureFit fit = fit_picture(target->w, target->h, scale_rule_);
    if (fit.whole || !pixels_we_write(*target)) {
        sharp_surface_ = nullptr;
        return false;
    }
    if (target != sharp_surface_ || !same_fit(fit, sharp_fit_)) {
        shown_ = screen;
        return redraw_sharp_window_surface(target);
    }
    // shown_ stays the indices the window shows (for screenshots and redraws); argb_ is
    // not kept here: a whole-factor surface is drawn whole from shown_ when it takes over.
    SDL_LockSurface(target);
    const PictureRect changed =
        sharp_.update(screen, shown_, pixel_at(*target, fit.x, fit.y), target->pitch / 4);
    SDL_UnlockSurface(target);
    if (changed.empty()) return true;
    const SDL_Rect rect{fit.x + changed.left, fit.y + changed.top, changed.width(),
                        changed.height()};
    SDL_UpdateWindowSurfaceRects(window_.get(), &rect, 1);
    return true;
}

// A new surface, another fit or an expose: black bars and the whole picture, all sent.
bool SdlHost::redraw_sharp_window_surface(SDL_Surface* target) {
    const PictureFit fit = fit_picture(target->w, target->h, scale_rule_);
    if (fit.whole || !pixels_we_write(*target)) return false;
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    if (!same_fit(fit, sharp_fit_)) sharp_.fit(fit);
    sharp_fit_ = fit;
    sharp_surface_ = target;
    // The whole-factor path draws this surface whole again when it takes over.
    framed_surface_ = nullptr;
    SDL_LockSurface(target);
    sharp_.draw(shown_, pixel_at(*target, fit.x, fit.y), target->pitch / 4);
    SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(window_.get());
    return true;
}

// Through a renderer (a graphics card, or a driver asked for by SDL_RENDER_DRIVER): the
// streaming texture at 1x, drawn with nearest into the enlarged target texture, that
// drawn with linear filtering into the fit, on black.
bool SdlHost::render_sharp_picture() {
    SDL_Renderer* r = renderer_.get();
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(r, &width, &height) != 0) return false;
    const PictureFit fit = fit_picture(width, height, scale_rule_);
    if (fit.whole) {
        render_whole_factors();
        return false;
    }
    if (!enlarged_ || enlarged_factor_ != fit.enlarge) {
        enlarged_.reset(SDL_CreateTexture(r, enlarged_format(r, window_.get()),
                                          SDL_TEXTUREACCESS_TARGET, SCREEN_WIDTH * fit.enlarge,
                                          SCREEN_HEIGHT * fit.enlarge));
        enlarged_factor_ = enlarged_ ? fit.enlarge : 0;
        if (!enlarged_) return false; // the renderer has no target textures: whole factors
        SDL_SetTextureScaleMode(enlarged_.get(), SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(enlarged_.get(), SDL_BLENDMODE_NONE);
    }
    if (!renderer_sharp_) {
        // Our own rectangle in window pixels, not the whole-factor logical size.
        SDL_RenderSetIntegerScale(r, SDL_FALSE);
        SDL_RenderSetLogicalSize(r, 0, 0);
        renderer_sharp_ = true;
    }
    SDL_SetRenderTarget(r, enlarged_.get());
    SDL_RenderCopy(r, texture_.get(), nullptr, nullptr);
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    const SDL_Rect shown{fit.x, fit.y, fit.width, fit.height};
    SDL_RenderCopy(r, enlarged_.get(), nullptr, &shown);
    SDL_RenderPresent(r);
    return true;
}

// Back to a whole factor: the renderer's logical size and whole scaling again.
void SdlHost::render_whole_factors() {
    if (!renderer_sharp_) return;
    SDL_RenderSetLogicalSize(renderer_.get(), SCREEN_WIDTH, SCREEN_HEIGHT);
    SDL_RenderSetIntegerScale(renderer_.get(), SDL_TRUE);
    renderer_sharp_ = false;
}

} // namespace trevlo
