// Presenting on the SDL window: only what changed since the last picture is
// converted and sent, through a renderer on a graphics card or into the window's pixels.
#include <SDL.h>

#include "hosts/sdl/sdl_host.h"
#include "picture/present.h"

namespace trevlo {

namespace {
// Window pixels we write ourselves: 32 bits with red, green and blue bytes in the
// places of 0x00RRGGBB (with or without alpha on top), the whole picture inside.
bool writes_directly(const SDL_Surface& surface, const PicturePlace& place) {
    const SDL_PixelFormat& f = *surface.format;
    return f.BytesPerPixel == 4 && f.Rmask == 0x00FF0000u && f.Gmask == 0x0000FF00u &&
           f.Bmask == 0x000000FFu && surface.pitch % 4 == 0 && place.x >= 0 && place.y >= 0;
}

std::ptrdiff_t pitch_of(const SDL_Surface& surface) {
    return surface.pitch / 4;
}

std::uint32_t* picture_origin(const SDL_Surface& surface, const PicturePlace& place) {
    return static_cast<std::uint32_t*>(surface.pixels) + place.y * pitch_of(surface) + place.x;
}
} // namespace

// Only what changed since the last picture is converted and sent: most of a frame
// stays as it was. A picture with no change sends nothing.
void SdlHost::present(const ScreenBuffer& screen) {
    const bool first = !shown_anything_;
    show(screen);
    log_pace("present");
    if (first) finish_opening();
}

// The program's first sleep is the first pause of the title, which is drawn by then: it is
// shown at once, not a pause later at the first poll. This is no present of the pace (the
// first poll presents as ever, finding nothing new), so the game's clock and what a
// recording traces stay as they were; the pace log calls it "first".
void SdlHost::show_picture_before_first_sleep() {
    if (shown_anything_) return;
    show(trevlo::screen());
    log_pace("first");
    finish_opening();
}

// Only the parts drawing touched since the last picture can differ from it.
void SdlHost::show(const ScreenBuffer& screen) {
    shown_anything_ = true;
    // Waiting for the X server's answer, Xlib may take events in with it.
    all_events_taken_ = false;
    const DrawnParts drawn = take_drawn_parts(screen);
    if (renderer_)
        present_through_renderer(screen, drawn);
    else
        present_on_window_surface(screen, drawn);
}

void SdlHost::show_last_picture() {
    if (renderer_) {
        SDL_UpdateTexture(texture_.get(), nullptr, argb_.data(), SCREEN_WIDTH * 4);
        render_picture();
    } else if (SDL_Surface* target = SDL_GetWindowSurface(window_.get())) {
        redraw_window_surface(target);
    }
}

void SdlHost::present_through_renderer(const ScreenBuffer& screen, const DrawnParts& drawn) {
    const PictureRect changed =
        update_picture(screen, drawn, shown_, argb_.data(), 1, SCREEN_WIDTH);
    if (changed.empty()) return;
    const SDL_Rect rect{changed.left, changed.top, changed.width(), changed.height()};
    SDL_UpdateTexture(texture_.get(), &rect, &argb_[changed.top * SCREEN_WIDTH + changed.left],
                      SCREEN_WIDTH * 4);
    render_picture();
}

void SdlHost::render_picture() {
    if (render_sharp_picture()) return;
    SDL_Renderer* r = renderer_.get();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, texture_.get(), nullptr, nullptr);
    SDL_RenderPresent(r);
}

// The window's pixels keep what was written into them, so after a first whole
// picture only the changed blocks are written and sent.
void SdlHost::present_on_window_surface(const ScreenBuffer& screen, const DrawnParts& drawn) {
    SDL_Surface* target = SDL_GetWindowSurface(window_.get());
    if (target == nullptr) {
        framed_surface_ = nullptr; // what was drawn now is shown with the next surface, whole
        return;
    }
    // The sharp scale compares the whole picture with what it shows itself.
    if (present_sharp_on_window_surface(target, screen)) return;
    if (target != framed_surface_) {
        shown_ = screen;
        redraw_window_surface(target);
        return;
    }
    const PicturePlace place = place_picture(target->w, target->h);
    if (!writes_directly(*target, place)) {
        if (update_picture(screen, drawn, shown_, argb_.data(), 1, SCREEN_WIDTH).empty()) return;
        blit_scaled(target, place);
        SDL_UpdateWindowSurface(window_.get());
        return;
    }
    SDL_LockSurface(target);
    const PictureRect changed = update_picture(
        screen, drawn, shown_, picture_origin(*target, place), place.scale, pitch_of(*target));
    SDL_UnlockSurface(target);
    if (changed.empty()) return;
    const int s = place.scale;
    const SDL_Rect rect{place.x + changed.left * s, place.y + changed.top * s, changed.width() * s,
                        changed.height() * s};
    SDL_UpdateWindowSurfaceRects(window_.get(), &rect, 1);
}

// A new surface (the window was made or resized) or an expose: black bars and the
// whole picture, all of it sent.
void SdlHost::redraw_window_surface(SDL_Surface* target) {
    if (redraw_sharp_window_surface(target)) return;
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    framed_surface_ = target;
    const PicturePlace place = place_picture(target->w, target->h);
    if (writes_directly(*target, place)) {
        SDL_LockSurface(target);
        draw_picture(shown_, picture_origin(*target, place), place.scale, pitch_of(*target));
        SDL_UnlockSurface(target);
    } else {
        indices_to_argb(shown_, argb_.data());
        blit_scaled(target, place);
    }
    SDL_UpdateWindowSurface(window_.get());
}

// Any other pixel format, or a window smaller than the picture: SDL converts and
// clips, nearest neighbour.
void SdlHost::blit_scaled(SDL_Surface* target, const PicturePlace& place) {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
        argb_.data(), SCREEN_WIDTH, SCREEN_HEIGHT, 32, SCREEN_WIDTH * 4, SDL_PIXELFORMAT_ARGB8888);
    if (picture == nullptr) return;
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_Rect shown{place.x, place.y, place.width(), place.height()};
    SDL_BlitScaled(picture, nullptr, target, &shown);
    SDL_FreeSurface(picture);
}

} // namespace trevlo
