// The replay's pictures: the screen as the game's indexed PNG (picture/png), written as any
// output of ours is.
#pragma once

#include <string>

#include "platform/fault.h"

namespace trevlo {
struct ScreenBuffer;
}

namespace trevlo::replay {

// The picture as the PNG file `path`, or why it could not be written.
Fault write_png(const ScreenBuffer& screen, const std::string& path);

} // namespace trevlo::replay
