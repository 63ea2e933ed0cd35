// The screen that runs now: set by the menu around each screen and by the game
// around high-score entry.
#include "world/running_screen.h"

namespace trevlo {

RunningScreen running_screen = RunningScreen::menu;

const char* running_screen_name() {
    switch (running_screen) {
    case RunningScreen::menu: return "menu";
    case RunningScreen::options: return "options";
    case RunningScreen::help: return "help";
    case RunningScreen::high_scores: return "high scores";
    case RunningScreen::game: return "game";
    case RunningScreen::entry: return "entry";
    }
    return "menu";
}

} // namespace trevlo
