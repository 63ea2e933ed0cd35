// The explosion rings: 17 fragments on a circle that widens by 8 pixels a frame,
// erased at the last radius and drawn at the new one, and laid to rest once they can
// never be seen again.
#include "frame/rings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "picture/screen.h"

namespace trevlo {

using namespace world;

// A ring whose slot is not reused would grow for ever, and its 16-bit radius would
// overflow after 4096 frames (a paused or finished game keeps running frames). So a
// ring is laid to rest, neither erased, drawn nor grown, once none of its fragments
// can reach the screen again: not its last picture (radius D - 8, which MAKEXPLODE
// erases when it takes the slot), not at any larger radius, with any camera from now
// to the last the game shows and any shake. Nothing on the screen changes by that:
// every picture the endless growth would still make lies off the screen, and so does
// MAKEXPLODE's later erase at D - 8. The rest is not stored: it is decided afresh in
// each frame from D and the camera, and only D stays as it was.
//
// The slanted fragments sink below or rise above the screen for good after a few
// hundred frames. The one at angle 0 runs along the centre's row and moves 8 pixels
// right a frame, so a camera that follows at about that speed keeps it in view, or
// brings it back after a pause; it is only gone for good once it lies beyond the right
// edge even from the last camera of the game. That happens at a radius of about
// 31350 - Q.X, within 16 bits for every explosion the city has.
namespace {
constexpr float FRAGMENT_RADIUS = 2.0f;
constexpr std::int16_t GROWTH = 8;             // pixels a ring widens by in every frame
constexpr std::int32_t LARGEST_RADIUS = 32767; // the field D is 16 bits

// How far a fragment's pixels lie from its centre at most: the circle's radius and
// half a pixel of rounding, with room to spare.
constexpr float FRAGMENT_REACH = 3.0f;

// The game ends once the camera passes 30000 and runs at most one more running frame,
// which moves the camera a few hundred pixels at most.
constexpr std::int32_t LAST_CAMERA = 30600;

// A landing's shake of 100 is divided by 1.2 before its first offset, so no offset
// reaches 84 pixels either way.
constexpr std::int32_t SHAKE_REACH = 100;

float fragment_x(const XPLODE& q, std::int32_t radius, std::int32_t camera, std::int32_t shakex) {
    return static_cast<float>(q.X) + std::cos(V) * static_cast<float>(radius) -
           static_cast<float>(camera) - static_cast<float>(shakex);
}

float fragment_y(const XPLODE& q, std::int32_t radius, std::int32_t shakey) {
    return static_cast<float>(q.Y) + std::sin(V) * static_cast<float>(radius) -
           static_cast<float>(shakey);
}

// Every camera and shake a ring may still be seen with. The camera never goes back
// within a game, and a new game empties every slot. The present values are always
// included, so nothing in view now is laid to rest whatever they are.
struct Outlook {
    std::int32_t camera_low, camera_high, shake;
};

Outlook outlook() {
    return {std::min(PACROSS, ACROSS),
            std::max({LAST_CAMERA, std::int32_t{PACROSS}, std::int32_t{ACROSS}}),
            std::max({SHAKE_REACH, std::abs(SHAKEX), std::abs(SHAKEY), std::abs(PSHAKEX),
                      std::abs(PSHAKEY)})};
}

// Growing moves the fragment at angle V along that angle, a later camera moves it
// left, a shake either way by at most o.shake. It is gone for good once it lies
// beyond an edge that none of these can bring it back over, radius being the
// smallest it will be drawn or erased with.
bool fragment_gone_for_good(const XPLODE& q, std::int32_t radius, const Outlook& o) {
    const float c = std::cos(V), s = std::sin(V);
    const float right = SCREEN_WIDTH - 1 + FRAGMENT_REACH;
    const float bottom = SCREEN_HEIGHT - 1 + FRAGMENT_REACH;
    if (s > 0 && fragment_y(q, radius, o.shake) > bottom) return true;
    if (s < 0 && fragment_y(q, radius, -o.shake) < -FRAGMENT_REACH) return true;
    if (c <= 0 && fragment_x(q, radius, o.camera_low, -o.shake) < -FRAGMENT_REACH) return true;
    return c > 0 && fragment_x(q, radius, o.camera_high, o.shake) > right;
}

bool ring_at_rest(const XPLODE& q) {
    // Only a ring made far behind the city's start could get here while in reach of
    // the screen; the radius must stay a 16-bit value all the same.
    if (q.D > LARGEST_RADIUS - GROWTH) return true;
    const Outlook o = outlook();
    bool gone = true;
    for_each_fragment_angle([&] { gone = gone && fragment_gone_for_good(q, q.D - GROWTH, o); });
    return gone;
}

// Erase and draw alternate fragment by fragment. Where the camera or a shake moves the
// picture by about the gap between two fragments, the erase of one cuts into the one
// drawn just before it, and that is how the ring looks.
void grow_and_redraw(XPLODE& q) {
    const RingView before = previous_view(), now = current_view();
    for_each_fragment_angle([&] {
        draw_ring_fragment(q, q.D - GROWTH, before, 0);
        draw_ring_fragment(q, q.D, now, q.C);
    });
    q.D = wrap16(q.D + GROWTH);
}
} // namespace

void draw_ring_fragment(const XPLODE& q, std::int32_t radius, RingView view, int colour) {
    draw_circle(
        at(fragment_x(q, radius, view.camera, view.shakex), fragment_y(q, radius, view.shakey)),
        FRAGMENT_RADIUS, colour);
}

void draw_ring(const XPLODE& q, std::int32_t radius, RingView view, int colour) {
    for_each_fragment_angle([&] { draw_ring_fragment(q, radius, view, colour); });
}

void rings_stage() {
    if (QON == 0) return;
    for (A = 1; A <= Q.size; A = wrap16(A + 1)) {
        if (Q[A].C <= 0) continue; // not used since the game began
        if (ring_at_rest(Q[A])) continue;
        grow_and_redraw(Q[A]);
    }
}

} // namespace trevlo
