// The game's own icon on its window, in the sizes the desktop menu's icons come in.
#pragma once

#include <SDL.h>

namespace trevlo {

// Sets the icon of the window; a window left with the desktop's generic icon is all that
// a failure costs, so nothing is said.
void set_window_icon(SDL_Window* window);

} // namespace trevlo
