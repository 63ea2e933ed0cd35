// The screen as a 640x480 PNG in the palette's RGB values.
#pragma once

#include <string>

namespace trevlo {
struct ScreenBuffer;
}

namespace trevlo::replay {

bool write_png(const ScreenBuffer& screen, const std::string& path, std::string& error);

} // namespace trevlo::replay
