// The window remembered between runs: its size and whether it was fullscreen, in
// $XDG_CONFIG_HOME/trevlo3/window.conf (~/.config when that is not an absolute path).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/fault.h"

namespace trevlo {

struct WindowChoice {
    int width = 0, height = 0; // 0: not known, the host chooses
    bool fullscreen = false;
};

// The file's path, or "" when there is no home folder to put it in.
std::string window_conf_path();

// "width 1280\nheight 960\nfullscreen no\n" under a comment line.
std::string window_conf_text(const WindowChoice& choice);

// Reads what the text holds; a line it does not understand (or a size out of range)
// is passed over, so a damaged file gives the defaults for what it lost.
WindowChoice parse_window_conf(std::string_view text);

// The file's choice, or the defaults when it is missing or unreadable.
WindowChoice read_window_conf(const std::string& path);

// Writes the file whole (a fresh temporary file renamed over it), making its folders; or why
// not. A window.conf that is a link, a pipe, a device or a folder is kept as it is, and said
// in one line ("trevlo3: cannot save PATH: it is not a regular file"): something planted
// there, which the program never writes through.
Fault write_window_conf(const std::string& path, const WindowChoice& choice);

// What write_window_conf gives for the save's fault `saved`: a refusal of a planted name is
// said on stderr, as a save of the table is; any other fault only given back, in words that
// name the file.
Fault refuse_planted(const std::string& path, const Fault& saved);

// A size the desktop can show: at least the picture's 640x480 (the window's
// minimum), at most the usable desktop.
WindowChoice clamp_to_desktop(WindowChoice choice, int desktop_width, int desktop_height);

// What the window manager puts around a window (its title bar and edges), in pixels.
struct WindowFrame {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// The room a window has inside `frame` on a usable desktop of that size.
WindowChoice room_inside_frame(int desktop_width, int desktop_height, const WindowFrame& frame);

// The first window with nothing remembered: the largest whole multiple of the picture
// that fits `room`, so that every pixel of the game is the same size; the picture's own
// 640x480 where not even that fits.
WindowChoice largest_whole_window(const WindowChoice& room);

} // namespace trevlo
