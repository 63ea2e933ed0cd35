// The helicopters: patrol, rotors and picture.
#pragma once

#include <cstdint>

#include "world/world.h"

namespace trevlo {

// The picture of h with this camera and shake offset; colour 0 erases. It faces by
// the sign of h.XV and shows the rotors at h.A. Uses the globals V and C for the
// rotor angles, as the game does.
void draw_helecopter(const HELECOPTER& h, int16 camera, int16 shake_x, int16 shake_y, int colour);

// Step 11: erase, move (running frames), turn the rotors, draw.
void helicopters_stage();

} // namespace trevlo
