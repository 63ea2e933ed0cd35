// The frame driver: stage order, weather choice, camera, ball motion and landing.
#include "frame/frame.h"

#include "frame/ball.h"
#include "frame/bonuses.h"
#include "frame/buildings.h"
#include "frame/contact.h"
#include "frame/effects.h"
#include "frame/helicopters.h"
#include "frame/lightning.h"
#include "frame/lights.h"
#include "frame/rings.h"
#include "frame/tokens.h"
#include "numeric/numeric.h"
#include "platform/random.h"
#include "weather/weather.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {
constexpr std::int16_t SNOW_FROM = 15000;    // the second half of the city has snow
constexpr std::int16_t BALL_EDGE_LIMIT = 420; // the ball's right edge stays at or left of it
constexpr std::int16_t GROUND_ROW = 479;

bool running() { return GOING != 0; }

// After a lost life the ball falls from the top onto a fresh helicopter that
// flies along with it for 160 pixels.
void place_rescue_helicopter() {
    WHICHH = wrap16(WHICHH + 1);
    if (WHICHH > 8) WHICHH = 1;
    HELECOPTER& h = H[WHICHH];
    h.MINX = wrap16(X - 1);
    h.X = X;
    h.MAXX = wrap16(X + 160);
    h.MINY = 99;
    h.Y = 100;
    h.MAXY = 101;
    h.XV = wrap16(WIND + XV);
    h.YV = 0;
    h.C = wrap16(INT16(RND() * 5) + 9);
}

void land() {
    LIVES = wrap16(LIVES - 1 - I); // a shielded ball (I = -1) keeps its life
    I = 0;
    SHAKED = 100;
    GOING = 0;
    YV = 0;
    if (LIVES == 0) {
        Y = -200;          // parked above the screen
        XV = wrap16(-WIND); // so a further running frame leaves X where it is
    } else {
        Y = SIZE; // back at the top, at the same world x
        XV = 8;
        place_rescue_helicopter();
    }
}
} // namespace

void camera_stage() {
    PACROSS = ACROSS;
    if (!running()) return;
    MINACROSS = wrap16(MINACROSS + 1);
    // Uses last frame's ball: the ball moves only later in the frame.
    if (wrap16(X + SIZE - ACROSS) > BALL_EDGE_LIMIT) ACROSS = wrap16(X + SIZE - BALL_EDGE_LIMIT);
    if (MINACROSS > ACROSS) ACROSS = MINACROSS; // the camera creeps on
}

void ball_motion_stage() {
    // All three numbers are drawn in every running frame, whatever they decide.
    float r1 = RND(), r2 = RND(), r3 = RND();
    if (INT(r1 * 64) == 0 && SIZE > 18) SIZE = wrap16(SIZE - 1);
    if (INT(r2 * 64) == 0 && BOUNCEPOWER > 14) BOUNCEPOWER = BOUNCEPOWER - 1;
    if (INT(r3 * 32) == 0) I = 0; // the shield lapses
    if (CHEAT != 0) {
        SIZE = CHEATSIZE;
        BOUNCEPOWER = 22;
    }
    X = wrap16(X + XV + WIND);
    if (wrap16(X - SIZE) < ACROSS)
        X = wrap16(ACROSS + SIZE); // the left edge rests on the screen's left edge
    else if (wrap16(X + SIZE) > wrap16(ACROSS + 640))
        X = wrap16(ACROSS + 640 - SIZE);
    Y = wrap16(Y + YV);
    YV = wrap16(YV + 1); // gravity, with no limit on the falling speed
}

void ground_stage() {
    CONTACT = 0;
    // Also in stopped frames: a ball that grows while stopped can land.
    if (wrap16(Y + SIZE) > GROUND_ROW) land();
}

void CALCANDDISPLAY() {
    WEATHER(ACROSS < SNOW_FROM ? WEATHER_RAIN : WEATHER_SNOW);
    SHAKE();
    camera_stage();
    PX = X;
    PY = Y;
    if (running()) ball_motion_stage();
    ground_stage();
    if (running()) contact_stage();
    ball_stage();
    buildings_stage();
    bonuses_stage();
    helicopters_stage();
    lightning_stage();
    tokens_stage();
    lights_stage();
    if (QON != 0) rings_stage();
}

} // namespace trevlo
