// The help screen and the high-score screen of the main menu.
#pragma once

namespace trevlo {

void HELP();
void HIGHSCORES();

} // namespace trevlo
