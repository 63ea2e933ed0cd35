// trevlo3-pace: how often the program presents a picture on an exact clock (the headless
// host's, which sleeps to the microsecond): in the main menu, and in a running game at
// the default speed and at Full Speed. The browser's pace is held against these figures.
//
//   trevlo3-pace        prints "menu N", "game N" and "fullspeed N", presents a second
//
// The program's settings file goes to a fresh folder of its own, removed at the end.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "platform/random.h"
#include "platform/system.h"
#include "shell/main.h"

namespace {

struct Enough {};

// Presents a second between key polls `from` and `to` of a run given these keys.
double presents_a_second(const std::vector<std::pair<std::int64_t, trevlo::KeyText>>& keys,
                         std::int64_t from, std::int64_t to) {
    trevlo::HeadlessHost host;
    for (const auto& [poll, key] : keys) host.key_before_poll(poll, key);
    std::int64_t from_us = 0, to_us = 0;
    host.on_present = [&](const trevlo::ScreenBuffer&, std::int64_t poll) {
        if (poll == from) from_us = host.now_us();
        if (poll == to) {
            to_us = host.now_us();
            throw Enough{};
        }
    };
    trevlo::install_host(&host);
    try {
        trevlo::run_program();
    } catch (const Enough&) {
    }
    trevlo::install_host(nullptr);
    return static_cast<double>(to - from) * 1e6 / static_cast<double>(to_us - from_us);
}

} // namespace

int main() {
    using trevlo::KeyText;
    std::string folder = (std::filesystem::temp_directory_path() / "trevlo3-pace.XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr || ::chdir(folder.c_str()) != 0) {
        std::perror("trevlo3-pace: a folder of its own");
        return 1;
    }
    const double menu = presents_a_second({}, 10, 610);
    // Enter chooses Play Game, Space starts the ball, Up takes the game to Full Speed.
    const KeyText enter = KeyText::character(13), space = KeyText::character(' ');
    const double game = presents_a_second({{1, enter}, {3, space}}, 10, 610);
    const double full_speed = presents_a_second(
        {{1, enter}, {3, space}, {5, KeyText::scan_code(trevlo::scan::UP)}}, 10, 610);
    std::printf("menu %.2f\ngame %.2f\nfullspeed %.2f\n", menu, game, full_speed);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
