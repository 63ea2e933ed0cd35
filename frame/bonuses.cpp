// The grow, energy and shield bonuses: renewed one slot at a time, erased, taken by
// the ball or drawn anew each frame.
#include "frame/bonuses.h"

#include "frame/effects.h"
#include "frame/items.h"
#include "numeric/numeric.h"
#include "picture/screen.h"
#include "platform/random.h"

namespace trevlo {

using namespace world;

namespace {
constexpr int GROW_COLOUR = 13;
constexpr int ENERGY_COLOUR = 11;
constexpr int SHIELD_COLOUR = 12;
constexpr int16 GROWTH = 3;
constexpr int16 LARGEST_SIZE = 40;
constexpr float ENERGY_GAIN = 3.0f;
constexpr float HIGHEST_ENERGY = 20.0f; // outside cheat mode
constexpr int16 RING_RADIUS = 8;        // the outer outline of every bonus

// Two rings, one inside the other.
void draw_grow(int16 x, int16 y, int colour) {
    draw_circle(at(x, y), 4.0f, colour);
    draw_circle(at(x, y), RING_RADIUS, colour);
}

// Three stacked caps, each the upper part of a circle one radian either side of 12
// o'clock, like a spring.
void draw_energy(int16 x, int16 y, int colour) {
    const float start = ANGLE_HALF_PI - 1.0f;
    const float stop = ANGLE_HALF_PI + 1.0f;
    for (const int16 dy : {-4, 0, 4})
        draw_arc(at(x, wrap16(y + dy)), RING_RADIUS, colour, start, stop);
}

// Three nested squares.
void draw_shield(int16 x, int16 y, int colour) {
    for (const int16 k : {2, 5, 8})
        draw_box(at(wrap16(x - k), wrap16(y - k)), at(wrap16(x + k), wrap16(y + k)), colour);
}

void grow_ball() {
    SIZE = wrap16(SIZE + GROWTH);
    if (SIZE > LARGEST_SIZE) SIZE = LARGEST_SIZE;
}

// Cheat mode lifts the limit; its running frames put the energy back to 22.
void add_energy() {
    BOUNCEPOWER = BOUNCEPOWER + ENERGY_GAIN;
    if (BOUNCEPOWER > HIGHEST_ENERGY && CHEAT == 0) BOUNCEPOWER = HIGHEST_ENERGY;
}

void take_bonus(EXTRA& bonus) {
    const int16 kind = bonus.C;
    bonus.C = 0;
    if (kind == GROW_BONUS) grow_ball();
    if (kind == ENERGY_BONUS) add_energy();
    if (kind == SHIELD_BONUS) I = -1; // a second shield changes nothing
    MAKEXPLODE(bonus.X, bonus.Y, wrap16(bonus_colour(kind)));
}

// The picture of the bonus being handled, E[A], for the shared item routine.
void picture_of_current_bonus(int16 x, int16 y, int colour) {
    draw_bonus(E[A].C, x, y, colour);
}
} // namespace

int bonus_colour(int16 kind) {
    switch (kind) {
    case GROW_BONUS:
        return GROW_COLOUR;
    case ENERGY_BONUS:
        return ENERGY_COLOUR;
    case SHIELD_BONUS:
        return SHIELD_COLOUR;
    default:
        return 0;
    }
}

void draw_bonus(int16 kind, int16 x, int16 y, int colour) {
    switch (kind) {
    case GROW_BONUS:
        draw_grow(x, y, colour);
        break;
    case ENERGY_BONUS:
        draw_energy(x, y, colour);
        break;
    case SHIELD_BONUS:
        draw_shield(x, y, colour);
        break;
    default:
        break;
    }
}

void bonuses_stage() {
    // One slot examined per frame: a taken bonus comes back within two frames on
    // average.
    A = wrap16(INT16(RND() * 2.0f) + 1);
    if (renew_item_if_due(E[A])) E[A].C = wrap16(INT16(RND() * 3.0f) + 1);
    for (A = 1; A <= E.size; A = wrap16(A + 1)) {
        const int colour = bonus_colour(E[A].C);
        if (colour == 0) continue; // an empty slot
        if (refresh_item(E[A], picture_of_current_bonus, colour)) take_bonus(E[A]);
    }
}

} // namespace trevlo
