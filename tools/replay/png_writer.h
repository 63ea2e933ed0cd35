// The replay's pictures: the screen as the game's indexed PNG (picture/png), written as any
// output of ours is.
#pragma once

#include <string>

namespace trevlo {
struct ScreenBuffer;
}

namespace trevlo::replay {

bool write_png(const ScreenBuffer& screen, const std::string& path, std::string& error);

} // namespace trevlo::replay
