// The window's icon on a POSIX desktop, from the PNGs embedded at build time (dist/icons),
// decoded with libpng.
// SDL gives a window one icon size; on X the window gets every size in _NET_WM_ICON, so a
// task switcher and a title bar each take the one that suits them.
#include "hosts/sdl/window_icon.h"

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

// Last: it brings Xlib's macros (None, Status, True) with the X11 window details.
#include <SDL_syswm.h>
// The X11 driver's own sizes go through the libX11 SDL loaded (a build without it has none).
#if defined(SDL_VIDEO_DRIVER_X11)
#include <dlfcn.h>
#endif

namespace trevlo {

namespace {
struct WindowIconPng {
    int size;
    const unsigned char* bytes;
    std::size_t length;
};
#include "window_icon_pngs.inc"

// A square icon, its pixels 0xAARRGGBB.
struct IconPixels {
    int size = 0;
    std::vector<std::uint32_t> argb;
};

// BGRA bytes in memory are the words 0xAARRGGBB on a little-endian machine, and
// PNG_FORMAT_ARGB's on a big-endian one.
constexpr png_uint_32 ARGB_WORDS =
    SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

bool decode(const WindowIconPng& png, IconPixels& icon) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.bytes, png.length)) return false;
    image.format = ARGB_WORDS;
    if (image.width != static_cast<png_uint_32>(png.size) || image.height != image.width) {
        png_image_free(&image);
        return false;
    }
    icon.size = png.size;
    icon.argb.resize(static_cast<std::size_t>(png.size) * static_cast<std::size_t>(png.size));
    return png_image_finish_read(&image, nullptr, icon.argb.data(), 0, nullptr) != 0;
}

std::vector<IconPixels> decoded_icons() {
    std::vector<IconPixels> icons;
    for (const WindowIconPng& png : WINDOW_ICON_PNGS) {
        IconPixels icon;
        if (decode(png, icon)) icons.push_back(std::move(icon));
    }
    return icons;
}

// _NET_WM_ICON: for each size its width, height and pixels, each a CARDINAL, which Xlib
// takes as a long whatever the size of a long.
std::vector<long> net_wm_icon(const std::vector<IconPixels>& icons) {
    std::vector<long> property;
    for (const IconPixels& icon : icons) {
        property.push_back(icon.size);
        property.push_back(icon.size);
        for (std::uint32_t pixel : icon.argb) property.push_back(static_cast<long>(pixel));
    }
    return property;
}

// Every size on the window through the libX11 SDL loaded (the game links no X library).
void set_every_size_on_x(SDL_Window* window, const std::vector<IconPixels>& icons) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
#if defined(SDL_VIDEO_DRIVER_X11)
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr) return;
    using InternAtom = Atom (*)(Display*, const char*, Bool);
    using ChangeProperty =
        int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
    auto intern_atom = reinterpret_cast<InternAtom>(::dlsym(x11, "XInternAtom"));
    auto change_property = reinterpret_cast<ChangeProperty>(::dlsym(x11, "XChangeProperty"));
    if (intern_atom != nullptr && change_property != nullptr) {
        Display* display = info.info.x11.display;
        const std::vector<long> property = net_wm_icon(icons);
        change_property(display, info.info.x11.window, intern_atom(display, "_NET_WM_ICON", False),
                        intern_atom(display, "CARDINAL", False), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(property.data()),
                        static_cast<int>(property.size()));
    }
    ::dlclose(x11); // SDL holds the library open
#endif
}

// The size SDL sets on drivers other than X: the one nearest 64 px.
const IconPixels* icon_for_sdl(const std::vector<IconPixels>& icons) {
    const IconPixels* best = nullptr;
    for (const IconPixels& icon : icons)
        if (best == nullptr || std::abs(icon.size - 64) < std::abs(best->size - 64)) best = &icon;
    return best;
}
} // namespace

void set_window_icon(SDL_Window* window) {
    std::vector<IconPixels> icons = decoded_icons();
    const IconPixels* icon = icon_for_sdl(icons);
    if (icon == nullptr) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(icon->argb.data()), icon->size, icon->size, 32, icon->size * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
    set_every_size_on_x(window, icons);
}

} // namespace trevlo
