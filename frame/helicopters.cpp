// The helicopters: each frame erased, moved inside its patrol box, rotors turned and
// drawn again.
#include "frame/helicopters.h"

#include <cmath>
#include <cstdlib>

#include "numeric/numeric.h"
#include "picture/screen.h"

namespace trevlo {

using namespace world;

namespace {
constexpr int16 CABIN_HALF_WIDTH = 9;
constexpr int16 CABIN_HALF_HEIGHT = 6;
constexpr int16 NOSE_OFFSET = 10; // the nose's centre, ahead of the cabin's centre
constexpr float NOSE_RADIUS = 6.0f;
constexpr int16 TAIL_HUB_X = 25; // behind the cabin's centre
constexpr int16 TAIL_HUB_Y = 3;  // above the cabin's centre
constexpr float MAIN_ROTOR_REACH = 14.0f;
constexpr float MAIN_ROTOR_HEIGHT = 8.0f;
constexpr float TAIL_ROTOR_REACH = 5.0f;
constexpr float ROTOR_TURN = 0.1f; // radians per frame

// The sign of XV is the facing: 0 faces right, like a forward speed.
int16 facing(const HELECOPTER& h) {
    return h.XV < 0 ? int16{-1} : int16{1};
}

// Cabin, nose, tail boom and skids. The boom starts at an absolute point; the boom's
// second edge and the skids follow as relative lines from the cursor, each first
// point a move from the end of the previous line.
void draw_body(int16 sx, int16 sy, int16 s, int colour) {
    draw_box(at(wrap16(sx - CABIN_HALF_WIDTH), wrap16(sy - CABIN_HALF_HEIGHT)),
             at(wrap16(sx + CABIN_HALF_WIDTH), wrap16(sy + CABIN_HALF_HEIGHT)), colour);
    const float nose_start = s < 0 ? ANGLE_HALF_PI : ANGLE_UP;
    const float nose_stop = s < 0 ? ANGLE_UP : ANGLE_HALF_PI;
    draw_arc(at(wrap16(sx + NOSE_OFFSET * s), sy), NOSE_RADIUS, colour, nose_start, nose_stop);
    draw_line(at(wrap16(sx - CABIN_HALF_WIDTH * s), wrap16(sy - CABIN_HALF_HEIGHT)),
              step(-16 * s, 3), colour);
    draw_line(step(0, 0), step(16 * s, 9), colour);     // boom, lower edge
    draw_line(step(15 * s, 0), step(0, 3), colour);     // far skid, leg
    draw_line(step(4 * s, 0), step(-8 * s, 0), colour); // far skid, runner
    draw_line(step(-5 * s, -3), step(0, 5), colour);    // near skid, leg
    draw_line(step(4 * s, 0), step(-8 * s, 0), colour); // near skid, runner
}

// Only the spokes pointing upwards (C beyond half a turn, as y grows downwards) are
// drawn: the main rotor is a fan above the cabin, never through it.
void draw_main_spoke(float rotor, int16 sx, int16 sy, int colour) {
    C = rotor + V;
    if (C > ANGLE_TWO_PI) C = C - ANGLE_TWO_PI;
    if (C > ANGLE_PI)
        draw_line(grid(sx, wrap16(sy - CABIN_HALF_HEIGHT)),
                  step(std::cos(C) * MAIN_ROTOR_REACH, std::sin(C) * MAIN_ROTOR_HEIGHT), colour);
}

// The tail rotor is seen face on: a whole wheel, turning twice as fast.
void draw_tail_spoke(float rotor, int16 sx, int16 sy, int16 s, int colour) {
    C = rotor * 2.0f + V;
    draw_line(grid(wrap16(sx - TAIL_HUB_X * s), wrap16(sy - TAIL_HUB_Y)),
              step(std::cos(C) * TAIL_ROTOR_REACH, std::sin(C) * TAIL_ROTOR_REACH), colour);
}

// Nine spoke angles an eighth of a turn apart, summed in single precision; the
// ninth equals a whole turn, so it falls on the first.
void draw_rotors(float rotor, int16 sx, int16 sy, int16 s, int colour) {
    for (V = 0.0f; V <= ANGLE_TWO_PI; V = V + ANGLE_QUARTER_PI) {
        draw_main_spoke(rotor, sx, sy, colour);
        draw_tail_spoke(rotor, sx, sy, s, colour);
    }
}

int16 magnitude(int16 v) {
    return wrap16(std::abs(static_cast<int>(v)));
}

// One step along an axis of the patrol box. The ends belong to the box (strict
// comparisons), and the low end is tested first, so a box whose ends cross leaves
// the helicopter at the high end heading back.
void patrol_axis(int16& position, int16& speed, int16 low, int16 high) {
    position = wrap16(position + speed);
    if (position < low) {
        position = low;
        speed = magnitude(speed);
    }
    if (position > high) {
        position = high;
        speed = wrap16(-magnitude(speed));
    }
}

void turn_rotors(HELECOPTER& h) {
    h.A = h.A + ROTOR_TURN;
    if (h.A > ANGLE_TWO_PI) h.A = h.A - ANGLE_TWO_PI;
}
} // namespace

void draw_helecopter(const HELECOPTER& h, int16 camera, int16 shake_x, int16 shake_y, int colour) {
    const int16 sx = wrap16(h.X - camera + shake_x);
    const int16 sy = wrap16(h.Y + shake_y);
    const int16 s = facing(h);
    draw_body(sx, sy, s, colour);
    draw_rotors(h.A, sx, sy, s, colour);
}

void helicopters_stage() {
    for (A = 1; A <= H.size; A = wrap16(A + 1)) {
        HELECOPTER& h = H[A];
        if (h.C <= 0) continue; // an empty slot
        // The record still holds what it was drawn with last frame, unless the slot
        // was filled anew since; then the old picture stays on the screen.
        draw_helecopter(h, PACROSS, PSHAKEX, PSHAKEY, 0);
        if (GOING != 0) {
            patrol_axis(h.X, h.XV, h.MINX, h.MAXX);
            patrol_axis(h.Y, h.YV, h.MINY, h.MAXY);
        }
        turn_rotors(h);
        draw_helecopter(h, ACROSS, SHAKEX, SHAKEY, h.C);
    }
}

} // namespace trevlo
