// Rain and snow over every screen and every frame of a game.
#pragma once

#include <cstdint>

namespace trevlo {

constexpr std::int16_t WEATHER_RAIN = 1;
constexpr std::int16_t WEATHER_SNOW = 2;

// One step of the weather: code 1 rain, 2 snow, anything else wipes only. A
// change of code first wipes the drops of the old kind.
void WEATHER(std::int16_t CODE);

// Its parts, for the tests.
void ERASEALL();
void MAKEDROP();
void MOVERAIN();
void MOVESNOW();

} // namespace trevlo
