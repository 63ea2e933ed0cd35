// The SDL2 window: opening it at the largest whole scale, choosing how pictures reach
// it, the clocks and the end. Presenting is in sdl_present.cpp, events in sdl_events.cpp.
#include "hosts/sdl/sdl_host.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <thread>

#include "hosts/sdl/sdl_system.h"
#include "hosts/sdl/window_icon.h"
#include "picture/new_file.h"
#include "picture/present.h"
#include "platform/system.h"

namespace trevlo {

namespace {
constexpr const char* WINDOW_TITLE = "Trevlo 3: Vembrolaxis";

// The largest whole factor at which the picture fits the usable desktop: whole
// factors keep every pixel of the game the same size.
int window_scale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return std::max(1, std::min(usable.w / SCREEN_WIDTH, usable.h / SCREEN_HEIGHT));
}

// Without a display SDL falls back to drawing offscreen: a game nobody can see or
// play. Only a driver asked for by name (SDL_VIDEODRIVER) may be one of those.
bool only_an_invisible_driver() {
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view name = driver != nullptr ? driver : "";
    return name == "offscreen" || name == "dummy";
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
} // namespace

std::unique_ptr<SdlHost> SdlHost::open(std::string& error, const SdlHostOptions& options) {
    std::unique_ptr<SdlHost> host(new SdlHost());
    if (!host->create(error, options)) return nullptr;
    return host;
}

SdlHost::~SdlHost() {
    close();
    close_start_folder(start_folder_);
}

bool SdlHost::create(std::string& error, const SdlHostOptions& options) {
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

    focus_pause_ = options.focus_pause;
    full_pump_us_ = options.full_pump_us;
    screenshots_in_pictures_ = options.screenshots_in_pictures;
    scale_rule_ = options.scale;
    start_folder_ = open_start_folder();
    window_conf_ = window_conf_path();
    remembered_ = read_window_conf(window_conf_);
    WindowChoice start = starting_window();
    if (options.fullscreen) {
        start.fullscreen = *options.fullscreen;
        fullscreen_from_command_line_ = true;
    }
    windowed_width_ = start.width;
    windowed_height_ = start.height;
    window_.reset(SDL_CreateWindow(
        WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, start.width, start.height,
        SDL_WINDOW_RESIZABLE | (start.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0)));
    if (!window_) return failed();
    SDL_SetWindowMinimumSize(window_.get(), SCREEN_WIDTH, SCREEN_HEIGHT);

    if (!open_presenter()) return failed();
    if (::_XDisplay* display = x_display_of(window_.get())) {
        x_connection_ = x_connection_of(display);
        x_display_ = display;
        events_queued_ = events_queued_function();
        // X's own events until the keys held at the first focus are let go.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    if (const char* log = std::getenv("TREVLO3_PACE_LOG")) pace_log_.reset(std::fopen(log, "w"));

    argb_.fill(argb_of(PALETTE[0]));
    install_termination_signal_handlers();
    save_when_the_display_is_lost();
    SDL_StartTextInput();
    last_pointer_motion_us_ = now_us();
    // A texture holds nothing until it is given the whole picture; a window surface is
    // drawn whole by the first picture anyway.
    if (renderer_) show_last_picture();
    return true;
}

// What the title need not wait for: the icon (the desktop takes it whenever it comes)
// and the gamepads (a pad already plugged in arrives as if plugged in now).
void SdlHost::finish_opening() {
    set_window_icon(window_.get());
    open_gamepad_support();
}

// The size window.conf remembers, made to fit this desktop; else the largest whole
// scale of the picture that fits.
WindowChoice SdlHost::starting_window() {
    SDL_Rect usable{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    const bool desktop_known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
    WindowChoice start = remembered_;
    if (start.width > 0 && start.height > 0) {
        if (desktop_known) start = clamp_to_desktop(start, usable.w, usable.h);
        return start;
    }
    const int scale = window_scale();
    start.width = SCREEN_WIDTH * scale;
    start.height = SCREEN_HEIGHT * scale;
    return start;
}

// At the end: the window's size (in a window) and whether it is fullscreen, for the
// next start. A --fullscreen or --window of this run is not remembered, unless the
// player switched with Alt+Enter since.
void SdlHost::remember_window() {
    if (!window_ || window_conf_.empty()) return;
    WindowChoice end;
    end.fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
    if (end.fullscreen) {
        end.width = windowed_width_;
        end.height = windowed_height_;
    } else {
        SDL_GetWindowSize(window_.get(), &end.width, &end.height);
    }
    if (fullscreen_from_command_line_ && !fullscreen_switched_)
        end.fullscreen = remembered_.fullscreen;
    if (end.width == remembered_.width && end.height == remembered_.height &&
        end.fullscreen == remembered_.fullscreen)
        return; // nothing new to remember
    // A window.conf that cannot be written is a convenience lost, said nowhere: stderr
    // at the end is for the save of the player's own file.
    std::string error;
    write_window_conf(window_conf_, end, error);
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
    gamepads_.clear();
    if (pace_log_) std::fflush(pace_log_.get());
    enlarged_.reset();
    texture_.reset();
    renderer_.reset();
    window_.reset();
    if (sdl_started_) SDL_Quit();
    sdl_started_ = false;
}

std::int64_t SdlHost::now_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// One wait that any event ends: the caller has just taken every event, so whatever
// comes next arrives on the X connection, or on the pipe of the signal handler.
void SdlHost::wait_until_us(std::int64_t t) {
    show_picture_before_first_sleep();
    const std::int64_t left = t - now_us();
    if (left <= 0) return;
    if (x_connection_ >= 0) {
        wait_for_x_or_signal(left);
        return;
    }
    // Other video drivers: SDL's own wait, in whole milliseconds, then the rest
    // asleep. A signal is then acted on at the end of the wait.
    if (left >= 1000)
        SDL_WaitEventTimeout(nullptr, static_cast<int>(left / 1000));
    else
        std::this_thread::sleep_for(std::chrono::microseconds(left));
}

void SdlHost::log_pace(const char* what) {
    if (pace_log_)
        std::fprintf(pace_log_.get(), "%s %lld\n", what, static_cast<long long>(now_us()));
}

double SdlHost::seconds_since_midnight() {
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t whole_seconds = system_clock::to_time_t(now);
    const std::tm local = local_time(whole_seconds);
    const double fraction =
        duration<double>(now - system_clock::from_time_t(whole_seconds)).count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

// By now the player's file is saved (written, flushed, renamed, its folder flushed). What
// is left to keep is window.conf and what stdio holds back (the pace log, stdout, stderr).
// The rest of a teardown would only give back what the process owns anyway, at several
// milliseconds: the kernel closes the X connection, and with it the X server destroys the
// window and drops the shared memory of its pixels (SDL marks it removed once attached);
// the gamepads' devices close with their descriptors.
void SdlHost::end_program() {
    // After a lost display Xlib must not be used again, not even for the window's size.
    if (display_lost()) leave_at_once(1);
    remember_window();
    leave_at_once(0);
}

void SdlHost::leave_at_once(int status) {
    log_pace("end");
    if (pace_log_) std::fflush(pace_log_.get());
    std::fflush(nullptr);
    end_at_once(status);
}

} // namespace trevlo
