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

std::uint32_t argb(Rgb c) {
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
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

    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (!renderer_) return failed();
    // Whole factors only, centred, black bars around: crisp pixels at any window size.
    SDL_RenderSetLogicalSize(renderer_.get(), SCREEN_WIDTH, SCREEN_HEIGHT);
    SDL_RenderSetIntegerScale(renderer_.get(), SDL_TRUE);

    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH, SCREEN_HEIGHT));
    if (!texture_) return failed();
    SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);

    argb_.fill(argb(PALETTE[0]));
    install_signal_handlers();
    SDL_StartTextInput();
    show_last_picture();
    return true;
}

void SdlHost::close() {
    texture_.reset();
    renderer_.reset();
    window_.reset();
    if (sdl_started_) SDL_Quit();
    sdl_started_ = false;
}

void SdlHost::present(const ScreenBuffer& screen) {
    std::array<std::uint32_t, 16> colours;
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = argb(PALETTE[i]);
    for (std::size_t i = 0; i < argb_.size(); ++i) argb_[i] = colours[screen.pixels[i] & 15u];
    show_last_picture();
}

void SdlHost::show_last_picture() {
    SDL_Renderer* r = renderer_.get();
    SDL_UpdateTexture(texture_.get(), nullptr, argb_.data(), SCREEN_WIDTH * 4);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, texture_.get(), nullptr, nullptr);
    SDL_RenderPresent(r);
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
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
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
    show_last_picture();
}

std::int64_t SdlHost::now_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SdlHost::sleep_until_us(std::int64_t t) {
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
