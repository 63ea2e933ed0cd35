// The skyline: building outlines and their lit windows, erased and drawn each frame.
#include "frame/buildings.h"

#include "numeric/numeric.h"
#include "picture/screen.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {
constexpr int WINDOW_PITCH = 86; // a window and the gap to the next, both ways
constexpr int WINDOW_SIZE = 80;  // from one corner of a window to the opposite one
constexpr int LOWEST_ROW = 479;
// One row below the screen: the outline's bottom edge is never seen.
constexpr int BELOW_SCREEN = 480;

// The camera and shake a picture is placed with: last frame's for an erase, this
// frame's for a draw.
struct View {
    int16 across, shakex, shakey;
};
View last_frame() {
    return {PACROSS, PSHAKEX, PSHAKEY};
}
View this_frame() {
    return {ACROSS, SHAKEX, SHAKEY};
}

// The roof and two walls. Only the roof corner moves with the shake; the bottom
// corner stays on row 480 so the walls always reach the bottom of the screen.
void draw_outline(const BUILDING& b, View v, int colour) {
    const int16 left = wrap16(b.X - v.across + v.shakex);
    const int16 right = wrap16(b.X + b.W - v.across + v.shakex);
    draw_box(at(left, wrap16(b.Y + v.shakey)), at(right, BELOW_SCREEN), colour);
}

// The window whose top-left corner is at world (F, G).
void draw_window(View v, int colour) {
    const int16 left = wrap16(F - v.across + v.shakex);
    const int16 top = wrap16(G + v.shakey);
    draw_box(at(left, top), at(wrap16(left + WINDOW_SIZE), wrap16(top + WINDOW_SIZE)), colour);
}

// The space between a wall and the nearest window column: half of what the whole
// columns leave over, plus 3, so the columns sit centred.
int16 window_inset(int16 width) {
    return INT16(MOD(width, WINDOW_PITCH) / 2.0f + 3.0f);
}

// Column by column, each from the top down to the bottom of the screen. Each lit
// window is erased just before it is drawn; unlit ones are not drawn at all.
void draw_windows(const BUILDING& b) {
    const int16 last_column = wrap16(b.X + b.W + J - WINDOW_PITCH);
    for (F = wrap16(b.X + J); F <= last_column; F = wrap16(F + WINDOW_PITCH)) {
        for (G = wrap16(b.Y + J); G <= LOWEST_ROW; G = wrap16(G + WINDOW_PITCH)) {
            if (!window_lit(F, G)) continue;
            draw_window(last_frame(), 0);
            draw_window(this_frame(), b.C);
        }
    }
}
} // namespace

// The value is rounded, halves to even, before its remainder is taken: F = 84,
// G = 84 gives 31.5, which counts as 32 and is lit.
bool window_lit(int16 x, int16 y) {
    return MOD(CINT(x / 4.0f + y / 8.0f), 4) <= 1;
}

void buildings_stage() {
    for (int i = 1; i <= B.size; ++i) {
        const BUILDING& b = B[i];
        if (b.C <= 0) continue;
        J = window_inset(b.W);
        // The erase works from the record as it is now: a record replaced since the
        // last frame leaves the old building's picture on the screen.
        draw_outline(b, last_frame(), 0);
        draw_outline(b, this_frame(), b.C);
        if (WINDOWON != 0) draw_windows(b);
    }
}

} // namespace trevlo
