// Lightning bolts over the roofs: now and then one builds up yellow over a
// building, strikes white with an explosion on the roof, and is gone again.
#include "frame/lightning.h"

#include <cstdlib>

#include "frame/effects.h"
#include "numeric/numeric.h"
#include "picture/screen.h"
#include "platform/random.h"

namespace trevlo {

using namespace world;

namespace {
constexpr int16 YELLOW = 14; // building up
constexpr int16 WHITE = 15;  // has struck
constexpr int16 STRIKE_COLOUR = 14;

// A building's right edge must lie more than this far left of the screen before
// its bolt is given up.
constexpr int16 SCROLLED_AWAY = 100;

int16 sign(int16 v) {
    return static_cast<int16>((v > 0) - (v < 0));
}

// Fills slot A with a new bolt over a random building. The draws come in this
// order whether or not the slot of B holds a building; over an empty one the
// bolt slot stays free and only keeps the new values.
void arm_free_slot(LIGHTNING& bolt) {
    bolt.B = wrap16(INT16(RND() * 6) + 1);
    const BUILDING& b = B[bolt.B];
    bolt.C = YELLOW;
    bolt.V = wrap16(INT16(RND() * 60) + 60);
    // INT floors: on a building narrower than the first segment's run the start
    // lies left of the building, by up to that difference.
    const int16 room = wrap16(b.W - bolt.V);
    bolt.X = wrap16(b.X + INT16(RND() * room));
    if (b.C != 0) bolt.D = wrap16(INT16(RND() * 50) + 50);
}

// Once a chance of 1 in 64 per frame comes up, one slot is looked at: a free one
// is filled, a busy one freed if its building has scrolled well off the left.
// A freed bolt is not erased: it stands far left of the screen.
void arm() {
    if (INT16(RND() * 64) != 0) return;
    A = wrap16(INT16(RND() * 2) + 1);
    LIGHTNING& bolt = L[A];
    if (bolt.D == 0) {
        arm_free_slot(bolt);
        return;
    }
    const BUILDING& b = B[bolt.B];
    // Strict: a right edge exactly 100 pixels off the screen keeps its bolt.
    if (wrap16(b.X + b.W + SCROLLED_AWAY) < ACROSS) bolt.D = 0;
}

// The bolt is traced with the previous frame's camera and shake to erase it
// and with this frame's to draw it. A white bolt may vanish right after its
// erase (a draw of 1 in 6 made only for white bolts). Every traced bolt then
// has a chance of 1 in 4 to strike, which a yellow bolt does by turning white
// and exploding where its first strand ends.
void advance(LIGHTNING& bolt) {
    trace_bolt(bolt, PACROSS, PSHAKEX, PSHAKEY, 0);
    if (bolt.C == WHITE && INT16(RND() * 6) == 0) {
        bolt.D = 0;
        return;
    }
    trace_bolt(bolt, ACROSS, SHAKEX, SHAKEY, bolt.C);
    if (INT16(RND() * 4) == 0 && bolt.C < WHITE) {
        bolt.C = WHITE;
        MAKEXPLODE(LX, B[bolt.B].Y, STRIKE_COLOUR);
    }
}
} // namespace

// Three segments for every roof from y 80 on, each a third of the roof's height
// high: the first strand runs right by V, then back left and right by two thirds
// each time; the second strand starts D to the right and closes in on the first
// by a factor of four per segment, so both meet at the roof.
void trace_bolt(const LIGHTNING& bolt, int16 across, int16 shakex, int16 shakey, int colour) {
    const int16 roof = B[bolt.B].Y;
    const int16 height = INT16(roof / 3.0f);
    const int16 step = height == 0 ? int16{1} : height;
    const int32 limit = CINT((roof * 2) / 3.0f);
    LX = bolt.X;
    F = bolt.D;
    G = bolt.V;
    for (D = 0; D <= limit; D = wrap32(std::int64_t{D} + step)) {
        const int16 top = wrap16(D + shakey);
        const int16 bottom = wrap16(D + height + shakey);
        draw_line(at(wrap16(LX - across + shakex), top),
                  at(wrap16(LX + G - across + shakex), bottom), colour);
        draw_line(at(wrap16(LX + F - across + shakex), top),
                  at(wrap16(LX + G + INT16(F / 4.0f) - across + shakex), bottom), colour);
        LX = wrap16(LX + G);
        F = INT16(F / 4.0f);
        G = wrap16(-INT16(std::abs(G) / 1.5f) * sign(G));
    }
}

void lightning_stage() {
    arm();
    // A local index: the strike calls MAKEXPLODE, which must not move our loop.
    for (int i = 1; i <= L.size; ++i) {
        LIGHTNING& bolt = L[i];
        if (bolt.D <= 0) continue;
        advance(bolt);
    }
}

} // namespace trevlo
