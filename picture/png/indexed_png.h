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

// Writes the picture into the folder `folder` (open_folder's of picture/new_file.h, or
// CURRENT_FOLDER) under the first name trevlo3-NNNN.png that does not exist yet; an
// existing file is never overwritten. Gives the name, or false and the reason in `error`.
bool save_screenshot(int folder, const ScreenBuffer& screen, std::string& name, std::string& error);

} // namespace trevlo
