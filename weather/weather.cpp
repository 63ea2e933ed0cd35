// Rain streaks and snow flakes: each drop erases its own last picture and draws anew.
#include "weather/weather.h"

#include "numeric/numeric.h"
#include "picture/screen.h"
#include "platform/random.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {
constexpr int RAIN_COLOUR = 8;  // dark grey streaks
constexpr int SNOW_COLOUR = 7;  // light grey flakes
constexpr int LOWEST_ROW = 479; // a drop below this row is gone

bool in_use(const WEATHER_RECORD& w) {
    return w.V != 0;
}

// Both kinds fall the same way; only the picture differs.
void move_drops(void (*draw)(const WEATHER_RECORD&, int), int colour) {
    for (int i = 1; i <= W.size; ++i) {
        WEATHER_RECORD& w = W[i];
        if (!in_use(w)) continue;
        draw(w, 0);
        w.X = wrap16(w.X + WIND);
        w.Y = wrap16(w.Y + w.V);
        // The test is strict: a drop at row 479 is still drawn, clipped below.
        if (w.Y > LOWEST_ROW)
            w.V = 0;
        else
            draw(w, colour);
    }
}
} // namespace

// A rain streak covers rows Y to Y + S of its column. Whole numbers, drawn from the
// pixel grid: the same pixels as from at(), without rounding.
void draw_streak(const WEATHER_RECORD& w, int colour) {
    draw_line(grid(w.X, w.Y), grid(w.X, w.Y + w.S), colour);
}

// A snow flake is a 3x3 cross of five pixels around (X, Y).
void draw_flake(const WEATHER_RECORD& w, int colour) {
    draw_line(grid(w.X - 1, w.Y - 1), grid(w.X + 1, w.Y + 1), colour);
    draw_line(grid(w.X - 1, w.Y + 1), grid(w.X + 1, w.Y - 1), colour);
}

void ERASEALL() {
    // Erase by what the previous call drew.
    for (int i = 1; i <= W.size; ++i) {
        if (!in_use(W[i])) continue;
        if (WEATHER_PCODE == WEATHER_RAIN) draw_streak(W[i], 0);
        if (WEATHER_PCODE == WEATHER_SNOW) draw_flake(W[i], 0);
    }
    for (int i = 1; i <= W.size; ++i) W[i].V = 0;
}

void MAKEDROP() {
    int i = INT16(RND() * 128) + 1;
    WEATHER_RECORD& w = W[i];
    if (in_use(w)) return; // a busy slot: no further draws on this call
    w.X = INT16(RND() * 640);
    w.Y = -8;
    w.S = INT16(RND() * 4) + 4;
    w.V = INT16(RND() * 6) + 6;
}

void MOVERAIN() {
    move_drops(draw_streak, RAIN_COLOUR);
}

void MOVESNOW() {
    move_drops(draw_flake, SNOW_COLOUR);
}

void WEATHER(std::int16_t CODE) {
    if (CODE == WEATHER_RAIN) {
        if (WEATHER_PCODE != WEATHER_RAIN) ERASEALL();
        MAKEDROP();
        MOVERAIN();
    } else if (CODE == WEATHER_SNOW) {
        if (WEATHER_PCODE != WEATHER_SNOW) ERASEALL();
        MAKEDROP();
        MOVESNOW();
    } else {
        ERASEALL();
    }
    WEATHER_PCODE = CODE;
}

} // namespace trevlo
