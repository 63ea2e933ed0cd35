// Camera shake and the start of an explosion.
#include "frame/effects.h"

#include <cmath>

#include "frame/rings.h"
#include "numeric/numeric.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {
constexpr float SHAKE_DECAY = 1.2f; // the amplitude is divided by it in every frame
constexpr float SHAKE_TURN = 2.0f;  // radians the jolt's direction turns per frame
constexpr std::int16_t GROWTH = 8;  // a ring widens by 8 pixels per frame
} // namespace

void SHAKE() {
    float& CCOUNT = SHAKE_CCOUNT;
    CCOUNT = CCOUNT + 1; // also while idle: each game starts its shakes in a new direction
    if (SHAKED < 1 || SHAKEON == 0) {
        // The offsets of the frame before were already 0 (an amplitude below 1 gives
        // none), so the erase of this frame still finds the pictures where they are.
        SHAKED = 0;
        SHAKEX = 0;
        PSHAKEX = 0;
        SHAKEY = 0;
        PSHAKEY = 0;
        return;
    }
    SHAKED = SHAKED / SHAKE_DECAY;
    PSHAKEX = SHAKEX;
    PSHAKEY = SHAKEY;
    SHAKEX = CINT(FIX(std::cos(SHAKE_TURN * CCOUNT) * SHAKED));
    SHAKEY = CINT(FIX(std::sin(SHAKE_TURN * CCOUNT) * SHAKED));
}

void MAKEXPLODE(std::int16_t x, std::int16_t y, std::int16_t c) {
    if (QON == 0) return; // particles off: no slot is taken
    WHICHQ = wrap16(WHICHQ + 1);
    if (WHICHQ > Q.size) WHICHQ = 1; // the oldest explosion gives way
    XPLODE& q = Q[WHICHQ];
    // The rings stage has already grown the ring past the radius it was drawn with
    // in the frame before, with that frame's camera and shake.
    if (q.C > 0) draw_ring(q, q.D - GROWTH, previous_view(), 0);
    q.X = x;
    q.Y = y;
    q.D = 0;
    q.C = c;
}

} // namespace trevlo
