// MAKELEVEL: buildings, rescue lights and helicopters made into their slots in turn.
#include "game/level.h"

#include "numeric/numeric.h"
#include "platform/random.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

// The next slot of a table filled in turn: after the last comes the first again.
int16 next_slot(int16& counter, int16 last) {
    counter = wrap16(counter + 1);
    if (counter > last) counter = 1;
    return counter;
}

// A helicopter whose box starts at world x X, at height Y. The draws come in the
// order patrol kind, speed, far end of the patrol, colour.
void make_helicopter(int16 X, int16 Y) {
    int16 h = next_slot(WHICHH, H.size);
    if (INT16(RND() * 3) == 0) {
        // Up and down, from its start height to near the ground.
        H[h].X = wrap16(X + 1);
        H[h].XV = 0;
        H[h].MINX = X;
        H[h].MAXX = wrap16(X + 2);
        H[h].Y = Y;
        H[h].YV = wrap16(INT16(RND() * 3) + 1);
        H[h].MINY = Y;
        H[h].MAXY = wrap16(INT16(RND() * 50) + 410);
    } else {
        // Back and forth at its height.
        H[h].X = wrap16(X + 1);
        H[h].XV = wrap16(INT16(RND() * 3) + 2);
        H[h].MINX = X;
        H[h].MAXX = wrap16(X + INT16(RND() * 400) + 50);
        H[h].Y = Y;
        H[h].YV = 0;
        H[h].MINY = wrap16(Y - 1);
        H[h].MAXY = wrap16(Y + 1);
    }
    PROGRESS = H[h].MAXX;
    // The rotor phase A stays as the slot had it.
    H[h].C = wrap16(INT16(RND() * 5) + 9);
}

// A light slot is taken over only once its old light stands more than 500 pixels
// left of the camera, so a light the player may still see never jumps away.
void maybe_place_light(const BUILDING& roof) {
    int16 A = wrap16(INT16(RND() * 4) + 1);
    if (!(wrap16(R[A].X + 500) < ACROSS)) return;
    // At least 20 pixels from either wall: the lamp and its beam's foot fit the roof.
    R[A].X = wrap16(roof.X + INT16(RND() * static_cast<float>(roof.W - 40)) + 20);
    R[A].Y = wrap16(roof.Y - 24);
    R[A].A = ANGLE_UP;
    R[A].V = RND() / 20.0f + 0.02f;
    R[A].C = roof.C;
}

// A building from world x X with its roof at Y. The draws come in the order
// width, colour, light slot, then the light's offset and speed if it is placed.
void make_building(int16 X, int16 Y) {
    int16 b = next_slot(WHICHB, B.size);
    B[b].X = X;
    B[b].Y = Y;
    B[b].W = wrap16(INT16(RND() * 220) + 60);
    B[b].C = wrap16(INT16(RND() * 5) + 9);
    maybe_place_light(B[b]);
    PROGRESS = wrap16(B[b].W + X);
}

} // namespace

void MAKELEVEL() {
    // The routine's own memory of the item made last (not the ball's PY).
    int16& PY = MAKELEVEL_PY;
    char& PO = MAKELEVEL_PO;

    // Far enough ahead already; at exactly 800 one more item is made.
    if (wrap16(ACROSS + 800) < PROGRESS) return;
    if (NEWGAME) {
        NEWGAME = 0;
        PO = ' ';
        PY = 300; // the roof of the start building
        WHICHB = 0;
        WHICHH = 0;
    }
    // X and Y are the new item's left end and height, not the ball's.
    int16 X = wrap16(PROGRESS + INT16(RND() * 80) + 100);
    int16 Y = wrap16(INT16(RND() * 360) + 80);
    // No item more than 100 pixels above the one before, so the ball can reach it.
    if (Y < wrap16(PY - 100)) Y = wrap16(PY - 100);
    PY = Y;
    // This draw is made even after a helicopter, which is never followed by another.
    bool helicopter_drawn = INT16(RND() * 3) == 0;
    if (helicopter_drawn && PO != 'H') {
        make_helicopter(X, Y);
        PO = 'H';
    } else {
        make_building(X, Y);
        PO = 'B';
    }
}

} // namespace trevlo
