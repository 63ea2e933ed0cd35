// The ball's face: the angle it looks in, and its picture erased and drawn each frame.
#pragma once

#include "world/world.h"

namespace trevlo {

// The seven shapes of the face around screen centre (cx, cy), radius s, looking in
// direction t: body, two eye rings, two pupils, nose, mouth. The eye rings take
// eye_colour, everything else colour; an erase passes 0 for both.
void draw_face(int16 cx, int16 cy, int16 s, float t, int colour, int eye_colour);

// Step 8 of the frame: the face angle, last frame's face erased, this frame's drawn.
void ball_stage();

} // namespace trevlo
