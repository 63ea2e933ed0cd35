// Rain and snow over every screen and every frame of a game.
#pragma once

#include <cstdint>

#include "world/world.h"

namespace trevlo {

constexpr std::int16_t WEATHER_RAIN = 1;
constexpr std::int16_t WEATHER_SNOW = 2;

// One step of the weather: code 1 rain, 2 snow, anything else wipes only. A
// change of code first wipes the drops of the old kind. The routine shares its record's
// name, as the game names both, and so hides the record's constructor (-Wshadow says so):
// the record is WEATHER_RECORD wherever the routine is in scope.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
void WEATHER(std::int16_t CODE);
#pragma GCC diagnostic pop

// Its parts, for the tests.
void ERASEALL();
void MAKEDROP();
void MOVERAIN();
void MOVESNOW();

// One drop's picture at its record's place; colour 0 erases.
void draw_streak(const WEATHER_RECORD& w, int colour);
void draw_flake(const WEATHER_RECORD& w, int colour);

} // namespace trevlo
