// libFuzzer on window.conf: any text reads as a size of sides 1..65535 (or none) and a
// fullscreen choice; the text written for what it read reads back the same and is written
// the same again; line ends of CR LF read as LF; a size made to fit a desktop lies within
// the picture's 640x480 and that desktop.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/sdl/window_conf.h"
#include "picture/screen.h"

using trevlo::WindowChoice;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "window_conf_fuzz: %s\n", what);
    std::abort();
}

bool same(const WindowChoice& a, const WindowChoice& b) {
    return a.width == b.width && a.height == b.height && a.fullscreen == b.fullscreen;
}

bool in_range(const WindowChoice& c) {
    const auto side = [](int n) { return n >= 1 && n <= 65535; };
    return (c.width == 0 && c.height == 0) || (side(c.width) && side(c.height));
}

// Desktops from none at all to one larger than any file may name.
constexpr int DESKTOPS[][2] = {{0, 0},       {320, 200},       {640, 480}, {1280, 1024},
                               {3840, 2160}, {100000, 100000}, {-5, 70000}};

void check_fit(const WindowChoice& c) {
    for (const auto& [dw, dh] : DESKTOPS) {
        const WindowChoice fit = trevlo::clamp_to_desktop(c, dw, dh);
        if (fit.fullscreen != c.fullscreen) fail("fitting changed fullscreen");
        if (c.width == 0) {
            if (!same(fit, c)) fail("fitting gave a size to a choice without one");
            continue;
        }
        if (fit.width < trevlo::SCREEN_WIDTH || fit.width > std::max(trevlo::SCREEN_WIDTH, dw) ||
            fit.height < trevlo::SCREEN_HEIGHT || fit.height > std::max(trevlo::SCREEN_HEIGHT, dh))
            fail("a fitted size outside 640x480 and the desktop");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const WindowChoice read = trevlo::parse_window_conf(text);
    if (!in_range(read)) fail("a size outside 1..65535, or a side without the other");
    const std::string written = trevlo::window_conf_text(read);
    const WindowChoice back = trevlo::parse_window_conf(written);
    if (!same(back, read)) fail("the written text reads as another choice");
    if (trevlo::window_conf_text(back) != written) fail("the text is written otherwise again");
    std::string crlf;
    crlf.reserve(2 * text.size());
    for (char c : text) {
        if (c == '\n') crlf.push_back('\r');
        crlf.push_back(c);
    }
    if (!same(trevlo::parse_window_conf(crlf), read)) fail("CR LF reads otherwise than LF");
    check_fit(read);
    return 0;
}
