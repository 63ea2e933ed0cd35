// The grow, energy and shield bonuses.
#pragma once

#include <cstdint>

#include "world/world.h"

namespace trevlo {

// The bonus kinds held in E[i].C; 0 is an empty slot.
constexpr int16 GROW_BONUS = 1;
constexpr int16 ENERGY_BONUS = 2;
constexpr int16 SHIELD_BONUS = 3;

// The colour a kind is drawn and exploded in: 13 grow, 11 energy, 12 shield; 0 for
// anything else.
int bonus_colour(int16 kind);

// The picture of a bonus of this kind centred at screen (x, y); colour 0 erases.
// Other kinds draw nothing.
void draw_bonus(int16 kind, int16 x, int16 y, int colour);

// Step 10: renew one bonus, then erase, test and draw both.
void bonuses_stage();

} // namespace trevlo
