// Screenshots: the picture as an indexed PNG of our own making (no image library),
// saved under the first free name trevlo3-0001.png, trevlo3-0002.png, ...
#pragma once

#include <string>

namespace trevlo {

struct ScreenBuffer;

// The 640x480 picture as PNG bytes: 4 bits a pixel, the pixel values being the
// colour indices and the palette the game's 16 colours. The image data is stored
// uncompressed (deflate's stored blocks), so no compressor is needed.
std::string indexed_png(const ScreenBuffer& screen);

// The current folder as `folder` below (AT_FDCWD on a POSIX system).
inline constexpr int CURRENT_FOLDER = -100;

// Writes the picture into the folder open as `folder` (a descriptor, or CURRENT_FOLDER;
// Windows has no folder descriptors and takes CURRENT_FOLDER alone) under the first name
// trevlo3-NNNN.png that does not exist yet; an existing file is never overwritten. Gives
// the name, or false and the reason in `error`.
bool save_screenshot(int folder, const ScreenBuffer& screen, std::string& name, std::string& error);

} // namespace trevlo
