// window.conf: a few "name value" lines a person can read and edit.
#include "hosts/sdl/window_conf.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "picture/screen.h"
#include "platform/file_keeping.h"

namespace trevlo {

namespace {
// Bigger than any desktop; a number beyond it is a damaged file.
constexpr int LARGEST_SIDE = 65535;

// Carriage returns are stripped only at the back, so a file saved with CRLF line ends parses the
// same. The result is a view into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::optional<int> side(std::string_view value) {
    int n = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // from_chars stops at the first character that is no digit, so the check on end refuses
    // "1280px", which would otherwise pass as 1280. An empty value or a number too big for int
    // comes back as an error in ec.
    if (ec != std::errc() || end != value.data() + value.size() || n < 1 || n > LARGEST_SIDE)
        return std::nullopt;
    return n;
}
} // namespace

std::string window_conf_text(const WindowChoice& choice) {
    std::string text = "# The window of Trevlo 3 as it was when the game last ended.\n";
    // An unknown size is left out rather than written as 0, and parse_window_conf then gives 0 by
    // 0 again.
    if (choice.width > 0 && choice.height > 0)
        text += "width " + std::to_string(choice.width) + "\nheight " +
                std::to_string(choice.height) + "\n";
    text += std::string("fullscreen ") + (choice.fullscreen ? "yes" : "no") + "\n";
    return text;
}

WindowChoice parse_window_conf(std::string_view text) {
    WindowChoice choice;
    std::optional<int> width, height;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // A last line without a newline is still read: end is npos, the whole rest was taken as
        // the line, and the empty view ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t gap = line.find_first_of(" \t");
        const std::string_view name = line.substr(0, gap);
        const std::string_view value =
            gap == std::string_view::npos ? std::string_view() : trimmed(line.substr(gap));
        if (name == "width") {
            // The last line of a name wins, even a bad one: "width 1280" followed by "width x"
            // leaves no width, and the size is dropped.
            width = side(value);
        } else if (name == "height") {
            height = side(value);
        } else if (name == "fullscreen") {
            // Any other word leaves the flag as it was.
            if (value == "yes") choice.fullscreen = true;
            if (value == "no") choice.fullscreen = false;
        }
    }
    // A size is kept only whole: a width without its height says nothing.
    if (width && height) {
        choice.width = *width;
        choice.height = *height;
    }
    return choice;
}

WindowChoice read_window_conf(const std::string& path) {
    if (path.empty()) return {};
    // Never a pipe or a device, which would hold the window back before it opens; the file is
    // a few lines, and what comes after its first 4 KB is not ours.
    std::string text;
    const Fault fault = read_regular_file(path, 4096, text);
    if (fault && fault != FaultKind::too_large) return {};
    return parse_window_conf(text);
}

Fault refuse_planted(const std::string& path, const Fault& saved) {
    if (!saved) return {};
    if (saved == FaultKind::not_a_file) say_cannot_save(path, saved);
    return saved.told_as("cannot write " + path + ": " + saved.words());
}

WindowChoice clamp_to_desktop(WindowChoice choice, int desktop_width, int desktop_height) {
    if (choice.width <= 0 || choice.height <= 0) return choice;
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires:
    // on a desktop 600 wide the width becomes 640.
    choice.width = std::clamp(choice.width, SCREEN_WIDTH, std::max(SCREEN_WIDTH, desktop_width));
    choice.height =
        std::clamp(choice.height, SCREEN_HEIGHT, std::max(SCREEN_HEIGHT, desktop_height));
    return choice;
}

WindowChoice room_inside_frame(int desktop_width, int desktop_height, const WindowFrame& frame) {
    WindowChoice room;
    // A negative edge counts as 0, so it cannot make the room larger than the desktop.
    room.width = desktop_width - std::max(0, frame.left) - std::max(0, frame.right);
    room.height = desktop_height - std::max(0, frame.top) - std::max(0, frame.bottom);
    return room;
}

WindowChoice largest_whole_window(const WindowChoice& room) {
    // Room of 1920x1040 gives min(3, 2) = 2, a 1280x960 window; room of 600x400 gives 0, raised to
    // 1.
    const int scale = std::max(1, std::min(room.width / SCREEN_WIDTH, room.height / SCREEN_HEIGHT));
    WindowChoice window = room;
    window.width = SCREEN_WIDTH * scale;
    window.height = SCREEN_HEIGHT * scale;
    return window;
}

} // namespace trevlo
