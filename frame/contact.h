// Contact of the ball with roofs and helicopters, and the bounce.
#pragma once

#include <cstdint>

namespace trevlo {

// Step 7 of a running frame: every building and helicopter tested, then the bounce.
void contact_stage();

// True when the ball's centre lies strictly closer than SIZE + margin to (x, y):
// the square root, in floating point, of the exact sum of the squared 16-bit
// differences. Shared by helicopters (margin 15), bonuses and tokens (8).
bool ball_within(std::int16_t x, std::int16_t y, std::int16_t margin);

} // namespace trevlo
