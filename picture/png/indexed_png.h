// The picture as an indexed PNG through libpng, for screenshots and the replay: 4 bits a
// pixel, the pixel values the colour indices and the palette the game's 16 colours,
// compressed, no time stamp (equal pictures give equal bytes). Its own library beside the
// game's (trevlo_png), so the game itself never needs libpng.
#pragma once

#include <string>

namespace trevlo {

struct ScreenBuffer;

// The 640x480 picture as PNG bytes; empty if libpng failed.
std::string indexed_png(const ScreenBuffer& screen);

} // namespace trevlo
