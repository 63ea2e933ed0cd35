// The point tokens.
#pragma once

#include <cstdint>

#include "world/world.h"

namespace trevlo {

// The picture of a token centred at screen (x, y), a small wire globe; colour 0
// erases.
void draw_token(int16 x, int16 y, int colour);

// Step 13: renew one token, then erase, test and draw all eight.
void tokens_stage();

} // namespace trevlo
