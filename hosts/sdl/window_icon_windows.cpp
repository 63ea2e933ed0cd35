// The window's icon on Windows: the icon resource of trevlo3.exe itself (windres puts the
// game's icon there, every size), which SDL gives every window it makes; nothing to decode.
// Windows takes its small size (16 px at 100 %, 24 at 150 %), drawn for that size, for the
// title bar and the taskbar.
#include "hosts/sdl/window_icon.h"

namespace trevlo {

void set_window_icon(SDL_Window*) {}

} // namespace trevlo
