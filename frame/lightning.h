// Lightning bolts over the roofs.
#pragma once

#include <cstdint>

#include "world/world.h"

namespace trevlo {

// Step 12: arm a bolt now and then, erase, strike or vanish, draw.
void lightning_stage();

// Draws the double zigzag of a bolt from the top of the screen down to its roof,
// placed with camera `across` and shake (shakex, shakey), in colour `colour` (0
// erases). Works in the globals LX, F, G and D as the game does: afterwards LX is
// the world x where the first strand ends, the point a strike explodes at.
void trace_bolt(const LIGHTNING& bolt, int16 across, int16 shakex, int16 shakey, int colour);

} // namespace trevlo
