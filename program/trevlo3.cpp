// The program in a window: read the command line, open the window, hand it to the
// game, run the game.
#define SDL_MAIN_HANDLED
#include <cstdio>
#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/sdl_host.h"
#include "program/command_line.h"
#include "shell/main.h"

int main(int argc, char** argv) {
    std::string error;
    const std::optional<trevlo::CommandLine> line = trevlo::parse_command_line(argc, argv, error);
    if (!line) {
        std::fprintf(stderr, "trevlo3: %s\n%s", error.c_str(), trevlo::usage_text().c_str());
        return 2;
    }
    if (line->show_help) {
        std::fputs(trevlo::usage_text().c_str(), stdout);
        return 0;
    }
    if (line->show_version) {
        std::fputs(trevlo::version_text().c_str(), stdout);
        return 0;
    }
    std::unique_ptr<trevlo::SdlHost> window = trevlo::SdlHost::open(error);
    if (!window) {
        std::fprintf(stderr, "trevlo3: cannot open a window: %s\n", error.c_str());
        return 1;
    }
    trevlo::install_host(window.get());
    trevlo::run_program();
}
