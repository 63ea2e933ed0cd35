// The rescue lights sweeping from the roofs.
#pragma once

#include <cstdint>

#include "world/world.h"

namespace trevlo {

// Step 14: base, erase, turn the beam, draw.
void lights_stage();

// The pieces of a light's picture, placed with camera `across` and shake
// (shakex, shakey); colour 0 erases.
void draw_light_base(const RESCUELIGHT& light, int16 across, int16 shakex, int16 shakey,
                     int colour);
// The lamp and its beam at the light's angle as it stands.
void draw_lamp_and_beam(const RESCUELIGHT& light, int16 across, int16 shakex, int16 shakey,
                        int lamp_colour, int beam_colour);

// The outline of a beam 10 pixels wide and 500 long at `angle` whose near end is
// centred on the screen point (x, y): five lines, each from where the last ended.
void draw_beam(int16 x, int16 y, float angle, int colour);

} // namespace trevlo
