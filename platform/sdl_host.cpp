// The SDL2 window: a 640x480 picture scaled by whole factors, the keyboard into
// the type-ahead buffer, the close button and termination signals to the quick exit.
#include "platform/sdl_host.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/present.h"
#include "platform/sdl_keys.h"
#include "platform/system.h"

namespace trevlo {

namespace {
constexpr const char* WINDOW_TITLE = "Trevlo 3: Vembrolaxis";

// Set by the handler of SIGINT and SIGTERM, which may do nothing else safely;
// the next pump of events turns it into the quick exit.
volatile std::sig_atomic_t termination_signalled = 0;

extern "C" void note_termination_signal(int) {
    termination_signalled = 1;
}

void install_signal_handlers() {
    struct sigaction action {};
    action.sa_handler = note_termination_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The largest whole factor at which the picture fits the usable desktop: whole
// factors keep every pixel of the game the same size.
int window_scale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return std::max(1, std::min(usable.w / SCREEN_WIDTH, usable.h / SCREEN_HEIGHT));
}

// SDL tries one video driver after another, and some drivers' libraries complain
// on stderr when their display is missing; the one line we print says what matters.
int init_video_quietly() {
    std::fflush(stderr);
    const int saved_stderr = dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (saved_stderr >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    const int result = SDL_Init(SDL_INIT_VIDEO);
    if (saved_stderr >= 0) {
        dup2(saved_stderr, STDERR_FILENO);
        ::close(saved_stderr);
    }
    if (null >= 0) ::close(null);
    return result;
}

// Without a display SDL falls back to drawing offscreen: a game nobody can see or
// play. Only a driver asked for by name (SDL_VIDEODRIVER) may be one of those.
bool only_an_invisible_driver() {
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view name = driver != nullptr ? driver : "";
    return name == "offscreen" || name == "dummy";
}

bool is_enter(SDL_Keycode key) {
    return key == SDLK_RETURN || key == SDLK_KP_ENTER;
}

// A renderer that draws on a graphics card needs a graphics device from the kernel.
// Without one, SDL's renderer is OpenGL drawn on the CPU (Mesa's llvmpipe): many
// times dearer per picture than our own scaling, with tens of megabytes of memory
// and tens of milliseconds of start-up, so it is not even tried.
bool graphics_device_present() {
#ifdef __linux__
    return access("/dev/dri", F_OK) == 0 || access("/dev/nvidia0", F_OK) == 0;
#else
    return true;
#endif
}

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

std::unique_ptr<SdlHost> SdlHost::open(std::string& error) {
    std::unique_ptr<SdlHost> host(new SdlHost());
    if (!host->create(error)) return nullptr;
    return host;
}

SdlHost::~SdlHost() {
    close();
}

bool SdlHost::create(std::string& error) {
    auto failed = [&error] {
        error = SDL_GetError();
        return false;
    };
    // Our own handlers turn SIGINT and SIGTERM into the quick exit, which saves.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetMainReady();
    if (init_video_quietly() != 0) return failed();
    sdl_started_ = true;
    if (only_an_invisible_driver()) {
        error = "no display found";
        return false;
    }

    const int scale = window_scale();
    window_.reset(SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   SCREEN_WIDTH * scale, SCREEN_HEIGHT * scale,
                                   SDL_WINDOW_RESIZABLE));
    if (!window_) return failed();
    SDL_SetWindowMinimumSize(window_.get(), SCREEN_WIDTH, SCREEN_HEIGHT);

    if (!open_presenter()) return failed();

    argb_.fill(argb_of(PALETTE[0]));
    install_signal_handlers();
    SDL_StartTextInput();
    show_last_picture();
    return true;
}

// A graphics card scales the picture for next to nothing. Where there is none, or
// OpenGL turns out to draw on the CPU, we scale it ourselves into the window's own
// pixels, which SDL hands to the X server in shared memory: the cheapest way there
// is. A render driver asked for by name (SDL_RENDER_DRIVER) is always used.
bool SdlHost::open_presenter() {
    const bool driver_asked_for = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    if (driver_asked_for || graphics_device_present()) {
        if (open_renderer() && (driver_asked_for || !renderer_draws_on_cpu(renderer_.get())))
            return true;
        texture_.reset();
        renderer_.reset();
    }
    // Else SDL would put the window's pixels in an OpenGL texture of its own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_GetWindowSurface(window_.get()) != nullptr;
}

bool SdlHost::open_renderer() {
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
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

void SdlHost::close() {
    texture_.reset();
    renderer_.reset();
    window_.reset();
    if (sdl_started_) SDL_Quit();
    sdl_started_ = false;
}

// Only what changed since the last picture is converted and sent: most of a frame
// stays as it was. A picture with no change sends nothing.
void SdlHost::present(const ScreenBuffer& screen) {
    if (renderer_)
        present_through_renderer(screen);
    else
        present_on_window_surface(screen);
}

void SdlHost::show_last_picture() {
    if (renderer_) {
        SDL_UpdateTexture(texture_.get(), nullptr, argb_.data(), SCREEN_WIDTH * 4);
        render_picture();
    } else if (SDL_Surface* target = SDL_GetWindowSurface(window_.get())) {
        redraw_window_surface(target);
    }
}

void SdlHost::present_through_renderer(const ScreenBuffer& screen) {
    const PictureRect changed = update_picture(screen, shown_, argb_.data(), 1, SCREEN_WIDTH);
    if (changed.empty()) return;
    const SDL_Rect rect{changed.left, changed.top, changed.width(), changed.height()};
    SDL_UpdateTexture(texture_.get(), &rect, &argb_[changed.top * SCREEN_WIDTH + changed.left],
                      SCREEN_WIDTH * 4);
    render_picture();
}

void SdlHost::render_picture() {
    SDL_Renderer* r = renderer_.get();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, texture_.get(), nullptr, nullptr);
    SDL_RenderPresent(r);
}

// The window's pixels keep what was written into them, so after a first whole
// picture only the changed blocks are written and sent.
void SdlHost::present_on_window_surface(const ScreenBuffer& screen) {
    SDL_Surface* target = SDL_GetWindowSurface(window_.get());
    if (target == nullptr) return;
    if (target != framed_surface_) {
        shown_ = screen;
        redraw_window_surface(target);
        return;
    }
    const PicturePlace place = place_picture(target->w, target->h);
    if (!writes_directly(*target, place)) {
        if (update_picture(screen, shown_, argb_.data(), 1, SCREEN_WIDTH).empty()) return;
        blit_scaled(target, place);
        SDL_UpdateWindowSurface(window_.get());
        return;
    }
    SDL_LockSurface(target);
    const PictureRect changed = update_picture(screen, shown_, picture_origin(*target, place),
                                               place.scale, pitch_of(*target));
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

void SdlHost::pump_events() {
    if (termination_signalled) request_quick_exit();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
}

void SdlHost::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        request_quick_exit();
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
            request_quick_exit();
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
        request_quick_exit(); // never a key for the game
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

std::int64_t SdlHost::now_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SdlHost::wait_until_us(std::int64_t t) {
    using namespace std::chrono;
    std::this_thread::sleep_until(
        steady_clock::time_point(duration_cast<steady_clock::duration>(microseconds(t))));
}

double SdlHost::seconds_since_midnight() {
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t whole_seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&whole_seconds, &local);
    const double fraction =
        duration<double>(now - system_clock::from_time_t(whole_seconds)).count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

void SdlHost::end_program() {
    close();
    std::exit(0);
}

} // namespace trevlo
