// The skyline: building outlines and their lit windows, erased and drawn each frame.
#pragma once

#include "world/world.h"

namespace trevlo {

// Whether the window whose top-left corner is at world x, screen row y is lit.
// It depends on world coordinates only, so a building keeps its pattern as it
// scrolls.
bool window_lit(int16 x, int16 y);

// Step 9 of the frame: every building erased at its old place and drawn at its new
// one, outline first, then its lit windows.
void buildings_stage();

} // namespace trevlo
