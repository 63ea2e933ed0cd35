// The window's icon on Windows: the icon resource of trevlo3.exe itself (windres puts the
// game's icon there, every size), which SDL gives every window it makes; nothing to decode.
#include "hosts/sdl/window_icon.h"

namespace trevlo {

void set_window_icon(SDL_Window*) {}

} // namespace trevlo
