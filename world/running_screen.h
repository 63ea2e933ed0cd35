// Which screen of the program runs now, for the state trace of replays.
#pragma once

namespace trevlo {

enum class RunningScreen { menu, options, help, high_scores, game, entry };

extern RunningScreen running_screen;

// "menu", "options", "help", "high scores", "game" or "entry".
const char* running_screen_name();

} // namespace trevlo
