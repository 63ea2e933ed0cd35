// Camera shake and the start of an explosion.
#pragma once

#include <cstdint>

namespace trevlo {

// Moves the shake offset into PSHAKEX, PSHAKEY and computes this frame's.
void SHAKE();

// Starts an explosion ring at world (x, y) in colour c in the next of six slots.
void MAKEXPLODE(std::int16_t x, std::int16_t y, std::int16_t c);

} // namespace trevlo
