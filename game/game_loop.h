// One game from its start to its end.
#pragma once

namespace trevlo {

// Runs one game; returns to the menu with QUIT set.
void GAME();

} // namespace trevlo
