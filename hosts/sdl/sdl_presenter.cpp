// Presenting on the SDL window: only what changed since the last picture is converted and
// sent, through a renderer on a graphics card or into the window's pixels, at whole factors
// or at the sharp fractional scale (picture/sharp_scale.h), where no whole factor fills the
// window's height: by our scaler, only where the picture changed, either way. Through a
// renderer into a texture of the picture's size in the window, drawn one to one.
#include "hosts/sdl/sdl_presenter.h"

#include <string_view>

#include "hosts/sdl/sdl_system.h"

namespace trevlo {

namespace {
// OpenGL drawn on the CPU says so in its renderer string; SDL's flags call every
// OpenGL renderer accelerated.
bool opengl_draws_on_cpu() {
    if (SDL_GL_GetCurrentContext() == nullptr) return false; // not OpenGL
    using GetString = const unsigned char* (*)(unsigned int);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string == nullptr) return false;
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01; // GL_RENDERER
    const unsigned char* name = get_string(GL_RENDERER_NAME);
    if (name == nullptr) return false;
    const std::string_view text(reinterpret_cast<const char*>(name));
    for (std::string_view cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (text.find(cpu) != std::string_view::npos) return true;
    return false;
}

bool renderer_draws_on_cpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if ((info.flags & SDL_RENDERER_ACCELERATED) == 0) return true;
    return opengl_draws_on_cpu();
}

// 32-bit pixels with red, green and blue where 0x00RRGGBB has them: what we write ourselves.
bool pixels_we_write(const SDL_Surface& surface) {
    const SDL_PixelFormat& f = *surface.format;
    return f.BytesPerPixel == 4 && f.Rmask == 0x00FF0000u && f.Gmask == 0x0000FF00u &&
           f.Bmask == 0x000000FFu && surface.pitch % 4 == 0;
}

// Window pixels we write ourselves, the whole picture inside.
bool writes_directly(const SDL_Surface& surface, const PicturePlace& place) {
    return pixels_we_write(surface) && place.x >= 0 && place.y >= 0;
}

std::ptrdiff_t pitch_of(const SDL_Surface& surface) {
    return surface.pitch / 4;
}

std::uint32_t* pixel_at(const SDL_Surface& surface, int x, int y) {
    return static_cast<std::uint32_t*>(surface.pixels) + y * pitch_of(surface) + x;
}

PictureRect rect_of(int x, int y, int width, int height) {
    return PictureRect{x, y, x + width - 1, y + height - 1};
}

PictureRect whole(const SDL_Surface& surface) {
    return rect_of(0, 0, surface.w, surface.h);
}

// Sends `rect` of the window's pixels to the display.
PictureRect send(SDL_Window* window, const PictureRect& rect) {
    const SDL_Rect sent{rect.left, rect.top, rect.width(), rect.height()};
    SDL_UpdateWindowSurfaceRects(window, &sent, 1);
    return rect;
}

// The sharp texture in the window's own pixel format where that holds our 0x00RRGGBB
// words: SDL's software renderer then copies it without converting every pixel of it.
// A graphics card takes the usual ARGB.
Uint32 sharp_texture_format(SDL_Renderer* renderer, SDL_Window* window) {
    const Uint32 window_format = SDL_GetWindowPixelFormat(window);
    SDL_RendererInfo info;
    if (window_format == SDL_PIXELFORMAT_RGB888 && SDL_GetRendererInfo(renderer, &info) == 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (info.texture_formats[i] == window_format) return window_format;
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

bool same_fit(const PictureFit& a, const PictureFit& b) {
    return a.whole == b.whole && a.x == b.x && a.y == b.y && a.width == b.width &&
           a.height == b.height;
}
} // namespace

// A graphics card scales the picture for next to nothing. Where there is none, or
// OpenGL turns out to draw on the CPU, we scale it ourselves into the window's own
// pixels, which SDL hands to the X server in shared memory: the cheapest way there
// is. A render driver asked for by name (SDL_RENDER_DRIVER) is always used.
bool SdlPresenter::open(SDL_Window* window, ScaleRule rule) {
    window_ = window;
    scale_rule_ = rule;
    argb_.fill(argb_of(PALETTE[0]));
    const bool driver_asked_for = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    if (driver_asked_for || graphics_device_present()) {
        if (open_renderer() && (driver_asked_for || !renderer_draws_on_cpu(renderer_.get()))) {
            // A texture holds nothing until it is given the whole picture; a window
            // surface is drawn whole by the first picture anyway.
            show_last_picture();
            return true;
        }
        texture_.reset();
        renderer_.reset();
    }
    // Else SDL would put the window's pixels in an OpenGL texture of its own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_GetWindowSurface(window_) != nullptr;
}

bool SdlPresenter::open_renderer() {
    renderer_.reset(SDL_CreateRenderer(window_, -1, 0));
    if (!renderer_) return false;
    // Whole factors only, centred, black bars around: crisp pixels at any window size.
    SDL_RenderSetLogicalSize(renderer_.get(), SCREEN_WIDTH, SCREEN_HEIGHT);
    SDL_RenderSetIntegerScale(renderer_.get(), SDL_TRUE);

    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH, SCREEN_HEIGHT));
    if (!texture_) return false;
    SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
    return true;
}

void SdlPresenter::close() {
    sharp_texture_.reset();
    texture_.reset();
    renderer_.reset();
}

// Only the parts drawing touched since the last picture can differ from it.
PictureRect SdlPresenter::show(const ScreenBuffer& screen) {
    shown_anything_ = true;
    const DrawnParts drawn = take_drawn_parts(screen);
    if (renderer_) return present_through_renderer(screen, drawn);
    return present_on_window_surface(screen, drawn);
}

void SdlPresenter::show_last_picture() {
    if (renderer_) {
        const PictureFit fit = renderer_fit();
        if (!fit.whole && sharp_texture_for(fit)) {
            draw_sharp_texture();
            render_sharp_picture();
            return;
        }
        upload_whole_argb();
        render_picture();
    } else if (SDL_Surface* target = SDL_GetWindowSurface(window_)) {
        redraw_window_surface(target);
    }
}

PictureRect SdlPresenter::present_through_renderer(const ScreenBuffer& screen,
                                                   const DrawnParts& drawn) {
    if (auto sent = present_sharp_through_renderer(screen, drawn)) return *sent;
    // The sharp texture no longer follows shown_; the 1x one is made whole again from
    // shown_ where the sharp scale showed the pictures before.
    sharp_texture_fresh_ = false;
    const bool refreshed = argb_stale_;
    if (refreshed) upload_whole_argb();
    const PictureRect changed =
        update_picture(screen, drawn, shown_, argb_.data(), 1, SCREEN_WIDTH);
    if (changed.empty()) return refreshed ? render_picture() : changed;
    const SDL_Rect rect{changed.left, changed.top, changed.width(), changed.height()};
    SDL_UpdateTexture(texture_.get(), &rect, &argb_[changed.top * SCREEN_WIDTH + changed.left],
                      SCREEN_WIDTH * 4);
    return render_picture();
}

void SdlPresenter::upload_whole_argb() {
    indices_to_argb(shown_, argb_.data());
    SDL_UpdateTexture(texture_.get(), nullptr, argb_.data(), SCREEN_WIDTH * 4);
    argb_stale_ = false;
}

PictureFit SdlPresenter::renderer_fit() const {
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_.get(), &width, &height) != 0) return PictureFit{};
    return fit_picture(width, height, scale_rule_);
}

// A renderer presents the whole window each time.
PictureRect SdlPresenter::render_picture() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
    render_whole_factors();
    SDL_Renderer* r = renderer_.get();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, texture_.get(), nullptr, nullptr);
    SDL_RenderPresent(r);
    return rect_of(0, 0, width, height);
}

// The window's pixels keep what was written into them, so after a first whole
// picture only the changed blocks are written and sent.
PictureRect SdlPresenter::present_on_window_surface(const ScreenBuffer& screen,
                                                    const DrawnParts& drawn) {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (target == nullptr) {
        // What was drawn now is shown with the next surface, whole.
        framed_surface_ = nullptr;
        sharp_surface_ = nullptr;
        return {};
    }
    if (auto sent = present_sharp_on_window_surface(target, screen, drawn)) return *sent;
    if (target != framed_surface_) {
        shown_ = screen;
        return redraw_window_surface(target);
    }
    const PicturePlace place = place_picture(target->w, target->h);
    if (!writes_directly(*target, place)) {
        if (update_picture(screen, drawn, shown_, argb_.data(), 1, SCREEN_WIDTH).empty()) return {};
        blit_scaled(target, place);
        SDL_UpdateWindowSurface(window_);
        return whole(*target);
    }
    SDL_LockSurface(target);
    const PictureRect changed = update_picture(
        screen, drawn, shown_, pixel_at(*target, place.x, place.y), place.scale, pitch_of(*target));
    SDL_UnlockSurface(target);
    if (changed.empty()) return changed;
    const int s = place.scale;
    return send(window_, rect_of(place.x + changed.left * s, place.y + changed.top * s,
                                 changed.width() * s, changed.height() * s));
}

// A new surface (the window was made or resized) or an expose: black bars and the
// whole picture, all of it sent.
PictureRect SdlPresenter::redraw_window_surface(SDL_Surface* target) {
    if (auto sent = redraw_sharp_window_surface(target)) return *sent;
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    framed_surface_ = target;
    const PicturePlace place = place_picture(target->w, target->h);
    if (writes_directly(*target, place)) {
        SDL_LockSurface(target);
        draw_picture(shown_, pixel_at(*target, place.x, place.y), place.scale, pitch_of(*target));
        SDL_UnlockSurface(target);
    } else {
        indices_to_argb(shown_, argb_.data());
        blit_scaled(target, place);
    }
    SDL_UpdateWindowSurface(window_);
    return whole(*target);
}

// Any other pixel format, or a window smaller than the picture: SDL converts and
// clips, nearest neighbour.
void SdlPresenter::blit_scaled(SDL_Surface* target, const PicturePlace& place) {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
        argb_.data(), SCREEN_WIDTH, SCREEN_HEIGHT, 32, SCREEN_WIDTH * 4, SDL_PIXELFORMAT_ARGB8888);
    if (picture == nullptr) return;
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_Rect shown{place.x, place.y, place.width(), place.height()};
    SDL_BlitScaled(picture, nullptr, target, &shown);
    SDL_FreeSurface(picture);
}

std::optional<PictureRect> SdlPresenter::present_sharp_on_window_surface(SDL_Surface* target,
                                                                         const ScreenBuffer& screen,
                                                                         const DrawnParts& drawn) {
    const PictureFit fit = fit_picture(target->w, target->h, scale_rule_);
    if (fit.whole || !pixels_we_write(*target)) {
        sharp_surface_ = nullptr;
        return std::nullopt;
    }
    if (target != sharp_surface_ || !same_fit(fit, sharp_fit_)) {
        shown_ = screen;
        return redraw_sharp_window_surface(target);
    }
    // shown_ stays the indices the window shows (for screenshots and redraws); argb_ is
    // not kept here: a whole-factor surface is drawn whole from shown_ when it takes over.
    SDL_LockSurface(target);
    const PictureRect changed =
        sharp_.update(screen, drawn, shown_, pixel_at(*target, fit.x, fit.y), pitch_of(*target));
    SDL_UnlockSurface(target);
    if (changed.empty()) return changed;
    return send(window_, rect_of(fit.x + changed.left, fit.y + changed.top, changed.width(),
                                 changed.height()));
}

// A new surface, another fit or an expose: black bars and the whole picture, all sent.
std::optional<PictureRect> SdlPresenter::redraw_sharp_window_surface(SDL_Surface* target) {
    const PictureFit fit = fit_picture(target->w, target->h, scale_rule_);
    if (fit.whole || !pixels_we_write(*target)) return std::nullopt;
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    if (!same_fit(fit, sharp_fit_)) sharp_.fit(fit);
    sharp_fit_ = fit;
    sharp_surface_ = target;
    // The whole-factor path draws this surface whole again when it takes over.
    framed_surface_ = nullptr;
    SDL_LockSurface(target);
    sharp_.draw(shown_, pixel_at(*target, fit.x, fit.y), pitch_of(*target));
    SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(window_);
    return whole(*target);
}

// Through a renderer (a graphics card, or a driver asked for by SDL_RENDER_DRIVER) at the
// sharp scale: our scaler into pixels of the picture's size in the window, sent to a
// texture of that size where they changed, drawn one to one. A renderer's own linear
// filtering mixes across a whole enlarged pixel, not the one window pixel an edge crosses.
std::optional<PictureRect> SdlPresenter::present_sharp_through_renderer(const ScreenBuffer& screen,
                                                                        const DrawnParts& drawn) {
    const PictureFit fit = renderer_fit();
    if (fit.whole || !sharp_texture_for(fit)) return std::nullopt;
    if (!sharp_texture_fresh_) {
        shown_ = screen;
        draw_sharp_texture();
    } else {
        const PictureRect changed =
            sharp_.update(screen, drawn, shown_, sharp_pixels_.data(), sharp_fit_.width);
        if (changed.empty()) return changed;
        const SDL_Rect rect{changed.left, changed.top, changed.width(), changed.height()};
        SDL_UpdateTexture(
            sharp_texture_.get(), &rect,
            &sharp_pixels_[static_cast<std::size_t>(changed.top) * sharp_fit_.width + changed.left],
            sharp_fit_.width * 4);
    }
    argb_stale_ = true;
    return render_sharp_picture();
}

// The texture and the scaler for this fit, made anew for another one; false where the
// renderer cannot make a texture that large: whole factors then.
bool SdlPresenter::sharp_texture_for(const PictureFit& fit) {
    if (sharp_texture_ && same_fit(fit, sharp_fit_)) return true;
    SDL_Renderer* r = renderer_.get();
    sharp_texture_.reset(SDL_CreateTexture(r, sharp_texture_format(r, window_),
                                           SDL_TEXTUREACCESS_STREAMING, fit.width, fit.height));
    sharp_texture_fresh_ = false;
    if (!sharp_texture_) return false;
    SDL_SetTextureScaleMode(sharp_texture_.get(), SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(sharp_texture_.get(), SDL_BLENDMODE_NONE);
    sharp_.fit(fit);
    sharp_fit_ = fit;
    sharp_surface_ = nullptr;
    sharp_pixels_.assign(static_cast<std::size_t>(fit.width) * fit.height, 0);
    return true;
}

// The whole sharp picture of shown_ into the texture.
void SdlPresenter::draw_sharp_texture() {
    sharp_.draw(shown_, sharp_pixels_.data(), sharp_fit_.width);
    SDL_UpdateTexture(sharp_texture_.get(), nullptr, sharp_pixels_.data(), sharp_fit_.width * 4);
    sharp_texture_fresh_ = true;
    argb_stale_ = true;
}

PictureRect SdlPresenter::render_sharp_picture() {
    SDL_Renderer* r = renderer_.get();
    if (!renderer_sharp_) {
        // Our own rectangle in window pixels, not the whole-factor logical size.
        SDL_RenderSetIntegerScale(r, SDL_FALSE);
        SDL_RenderSetLogicalSize(r, 0, 0);
        renderer_sharp_ = true;
    }
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    const SDL_Rect shown{sharp_fit_.x, sharp_fit_.y, sharp_fit_.width, sharp_fit_.height};
    SDL_RenderCopy(r, sharp_texture_.get(), nullptr, &shown);
    SDL_RenderPresent(r);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(r, &width, &height);
    return rect_of(0, 0, width, height);
}

// Back to a whole factor: the renderer's logical size and whole scaling again.
void SdlPresenter::render_whole_factors() {
    if (!renderer_sharp_) return;
    SDL_RenderSetLogicalSize(renderer_.get(), SCREEN_WIDTH, SCREEN_HEIGHT);
    SDL_RenderSetIntegerScale(renderer_.get(), SDL_TRUE);
    renderer_sharp_ = false;
}

} // namespace trevlo
