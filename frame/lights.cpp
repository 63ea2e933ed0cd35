// The rescue lights: a lamp on its base on a roof, its yellow beam sweeping to and
// fro across the upper half of the sky.
#include "frame/lights.h"

#include <cmath>

#include "numeric/numeric.h"
#include "picture/screen.h"

namespace trevlo {

using namespace world;

namespace {
constexpr int BEAM_COLOUR = 14;
constexpr float LAMP_RADIUS = 16;
constexpr float BEAM_HALF_WIDTH = 5;
constexpr float BEAM_LENGTH = 500;

// The lamp is a circle while the beam points straight up and narrows to half its
// width as the beam turns sideways, as a round lamp seen turning away would.
float lamp_aspect(float angle) {
    return std::abs(ANGLE_UP - angle) / ANGLE_PI * 2.0f + 1.0f;
}

// The sweep turns back once the beam has passed the horizon on either side. The
// angle is not held at the limit, so it passes it by less than one step.
void turn(RESCUELIGHT& light) {
    light.A = light.A + light.V;
    if (light.A < ANGLE_PI) light.V = std::abs(light.V);
    if (light.A > ANGLE_TWO_PI) light.V = -std::abs(light.V);
}

// One chained line from the graphics cursor: the offset is rounded on its own.
void beam_edge(float angle, float length, int colour) {
    draw_line(step(0, 0), step(std::cos(angle) * length, std::sin(angle) * length), colour);
}
} // namespace

void draw_light_base(const RESCUELIGHT& light, int16 across, int16 shakex, int16 shakey,
                     int colour) {
    const int16 x = wrap16(light.X - across + shakex);
    const int16 y = wrap16(light.Y + shakey);
    draw_box(at(wrap16(x - 16), wrap16(y + 16)), at(wrap16(x + 16), wrap16(y + 24)), colour);
}

void draw_beam(int16 x, int16 y, float angle, int colour) {
    const float side = angle + ANGLE_HALF_PI;
    draw_line(at(x, y), step(std::cos(side) * BEAM_HALF_WIDTH, std::sin(side) * BEAM_HALF_WIDTH),
              colour);
    beam_edge(angle, BEAM_LENGTH, colour);
    beam_edge(angle - ANGLE_HALF_PI, 2 * BEAM_HALF_WIDTH, colour);
    beam_edge(angle + ANGLE_PI, BEAM_LENGTH, colour);
    beam_edge(side, BEAM_HALF_WIDTH, colour);
}

void draw_lamp_and_beam(const RESCUELIGHT& light, int16 across, int16 shakex, int16 shakey,
                        int lamp_colour, int beam_colour) {
    const int16 x = wrap16(light.X - across + shakex);
    const int16 y = wrap16(light.Y + shakey);
    draw_ellipse(at(x, y), LAMP_RADIUS, lamp_colour, lamp_aspect(light.A));
    draw_beam(x, y, light.A, beam_colour);
}

// The base is redrawn at once; the lamp and beam are erased at last frame's place
// with the angle not yet turned, then drawn turned at this frame's place.
void lights_stage() {
    for (A = 1; A <= R.size; A = wrap16(A + 1)) {
        RESCUELIGHT& light = R[A];
        if (light.C <= 0) continue;
        draw_light_base(light, PACROSS, PSHAKEX, PSHAKEY, 0);
        draw_light_base(light, ACROSS, SHAKEX, SHAKEY, light.C);
        draw_lamp_and_beam(light, PACROSS, PSHAKEX, PSHAKEY, 0, 0);
        turn(light);
        draw_lamp_and_beam(light, ACROSS, SHAKEX, SHAKEY, light.C, BEAM_COLOUR);
    }
}

} // namespace trevlo
