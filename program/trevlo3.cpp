// The program in a window: open it, hand it to the game, run the game.
#define SDL_MAIN_HANDLED
#include <cstdio>
#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/sdl_host.h"
#include "shell/main.h"

int main() {
    std::string error;
    std::unique_ptr<trevlo::SdlHost> window = trevlo::SdlHost::open(error);
    if (!window) {
        std::fprintf(stderr, "trevlo3: cannot open a window: %s\n", error.c_str());
        return 1;
    }
    trevlo::install_host(window.get());
    trevlo::run_program();
}
