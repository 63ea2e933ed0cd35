// The explosion rings: their picture, shared with MAKEXPLODE's erase, and the stage
// that grows and redraws them.
#pragma once

#include <cstdint>

#include "numeric/numeric.h"
#include "world/world.h"

namespace trevlo {

// Step 15 (particles on): grow every ring and redraw it.
void rings_stage();

// The camera and shake a picture is placed with: the previous frame's for an
// erase, this frame's for a draw.
struct RingView {
    std::int16_t camera, shakex, shakey;
};
inline RingView previous_view() {
    return {world::PACROSS, world::PSHAKEX, world::PSHAKEY};
}
inline RingView current_view() {
    return {world::ACROSS, world::SHAKEX, world::SHAKEY};
}

// Steps the global V through the 17 fragment angles, 0 to 6.28318 by 0.39269875
// added in single precision, and calls visit at each. The last angle falls on the
// first, so a ring shows 16 fragments.
template <class Visit> void for_each_fragment_angle(Visit visit) {
    using world::V;
    for (V = 0; V <= ANGLE_TWO_PI; V = V + ANGLE_EIGHTH_PI) visit();
}

// The fragment of ring q at the angle V: a circle of radius 2 at this radius from
// the centre. Rings subtract the shake where every other picture adds it.
void draw_ring_fragment(const XPLODE& q, std::int32_t radius, RingView view, int colour);

// All 17 fragments of ring q at this radius.
void draw_ring(const XPLODE& q, std::int32_t radius, RingView view, int colour);

} // namespace trevlo
