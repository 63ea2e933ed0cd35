// The point tokens: renewed one slot at a time, erased, taken by the ball for a
// point or drawn anew each frame.
#include "frame/tokens.h"

#include "frame/effects.h"
#include "frame/items.h"
#include "frame/status_line.h"
#include "numeric/numeric.h"
#include "picture/screen.h"
#include "platform/random.h"

namespace trevlo {

using namespace world;

namespace {
constexpr int16 TOKEN_COLOUR = 10;
constexpr float TOKEN_RADIUS = 8.0f;

void take_token(EXTRA& token) {
    token.C = 0;
    POINTS = wrap16(POINTS + 1);
    // The score on the status line changes the moment the token is taken, not at
    // the next regular refresh.
    DISPLAYTEXT();
    MAKEXPLODE(token.X, token.Y, TOKEN_COLOUR);
}
} // namespace

// A flat ellipse, the circle and a tall ellipse; the circle meets both at their ends.
void draw_token(int16 x, int16 y, int colour) {
    draw_ellipse(at(x, y), TOKEN_RADIUS, colour, 0.5f);
    draw_circle(at(x, y), TOKEN_RADIUS, colour);
    draw_ellipse(at(x, y), TOKEN_RADIUS, colour, 2.0f);
}

void tokens_stage() {
    A = wrap16(INT16(RND() * 8.0f) + 1);
    if (renew_item_if_due(P[A])) P[A].C = TOKEN_COLOUR;
    for (A = 1; A <= P.size; A = wrap16(A + 1)) {
        if (P[A].C <= 0) continue; // taken
        if (refresh_item(P[A], draw_token, P[A].C)) take_token(P[A]);
    }
}

} // namespace trevlo
