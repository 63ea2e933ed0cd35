// The ball's face: the angle it looks in, and its picture erased and drawn each frame.
#include "frame/ball.h"

#include <cmath>

#include "numeric/numeric.h"
#include "picture/screen.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {
constexpr int FACE_COLOUR = 15; // body, pupils, nose and mouth are white
constexpr int EYE_COLOUR = 15;  // the eye rings: white, yellow (14) while shielded
constexpr float SPIN_PER_STOPPED_FRAME = 0.5f;

// An eye sits at angle t from the centre, at two fifths of the radius. The sum is
// made in single precision from the whole-pixel centre.
Point eye_centre(int16 cx, int16 cy, float s, float t) {
    return at(cx + std::cos(t) * s / 2.5f, cy + std::sin(t) * s / 2.5f);
}

// While stopped the eyes circle the centre, the angle growing without bound; while
// running they look up, leaning towards the ball's horizontal speed.
void turn_face() {
    if (GOING == 0)
        ANGLE = ANGLE + SPIN_PER_STOPPED_FRAME;
    else
        ANGLE = wrap16(WIND + XV) / 20.0f + ANGLE_UP;
}
} // namespace

void draw_face(int16 cx, int16 cy, int16 s, float t, int colour, int eye_colour) {
    const float size = s;
    // The eyes stand one radian either side of the direction the face looks.
    const Point left_eye = eye_centre(cx, cy, size, t - 1.0f);
    const Point right_eye = eye_centre(cx, cy, size, t + 1.0f);
    draw_circle(at(cx, cy), size, colour);
    draw_circle(left_eye, size / 5.0f, eye_colour);
    draw_circle(right_eye, size / 5.0f, eye_colour);
    draw_pixel(left_eye, colour);
    draw_pixel(right_eye, colour);
    draw_circle(at(cx, cy + size / 6.0f), size / 10.0f, colour);
    // The lower half of a flat ellipse, a third as deep as it is wide: the smile.
    draw_arc(at(cx, cy + size / 1.8f), size / 2.0f, colour, ANGLE_PI, 0.0f, 1.0f / 3.0f);
}

void ball_stage() {
    turn_face();
    // All of last frame's face goes before any of this frame's is drawn, so no
    // erasing shape can cut into the new picture.
    draw_face(wrap16(PX - PACROSS + PSHAKEX), wrap16(PY + PSHAKEY), PSIZE, PANGLE, 0, 0);
    draw_face(wrap16(X - ACROSS + SHAKEX), wrap16(Y + SHAKEY), SIZE, ANGLE, FACE_COLOUR,
              wrap16(I + EYE_COLOUR));
    PANGLE = ANGLE;
    PSIZE = SIZE;
}

} // namespace trevlo
