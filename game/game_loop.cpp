// GAME: the start of a game, its loop of passes, its keys, the end check and the
// short wait before high-score entry.
#include "game/game_loop.h"

#include "frame/frame.h"
#include "frame/status_line.h"
#include "game/level.h"
#include "numeric/numeric.h"
#include "picture/screen.h"
#include "picture/text.h"
#include "platform/random.h"
#include "platform/system.h"
#include "shell/score_entry.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {
constexpr std::int32_t SLOW_STEP = 2000;
constexpr std::int32_t SLOWEST = 500000;
constexpr std::int16_t CITY_LENGTH = 30000; // the game ends once the camera passes it

// The formulas use cheat mode's value -1 itself: 14 - 8 * CHEAT is 22 in cheat mode.
void start_game() {
    ACROSS = 0;
    ANGLE = ANGLE_UP;
    BOUNCEPOWER = static_cast<float>(wrap16(14 - 8 * CHEAT));
    CHEATSIZE = 60;
    ENDED = 0;
    GOING = 0;
    LIVES = 8;
    MINACROSS = -256;
    NEWGAME = -1;
    POINTS = 0;
    PROGRESS = 500;
    QUIT = 0;
    SHAKED = 0;
    SIZE = wrap16(18 - (CHEATSIZE - 18) * CHEAT);
    WHICHQ = 0;
    WIND = wrap16(1 - 6 * CHEAT);
    X = SIZE;
    XV = 0;
    Y = SIZE;
    YV = 0;
    K = KeyText{};
    for (int i = 1; i <= 6; ++i) B[i].C = 0;
    for (int i = 1; i <= 8; ++i) H[i].C = 0;
    for (int i = 1; i <= 2; ++i) { // a grow bonus and an energy bonus
        E[i].X = 500;
        E[i].Y = INT16(480 * RND());
        E[i].C = static_cast<std::int16_t>(i);
    }
    for (int i = 1; i <= 2; ++i) L[i].D = 0;
    for (int i = 1; i <= 8; ++i) {
        P[i].X = static_cast<std::int16_t>(50 * i);
        P[i].Y = INT16(480 * RND());
        P[i].C = 10;
    }
    for (int i = 1; i <= 6; ++i) Q[i].C = 0;
    for (int i = 1; i <= 4; ++i) R[i].C = 0;
    // The start building reaches from world x 1 to 501 with its roof at row 300.
    B[6].X = 1;
    B[6].W = 500;
    B[6].Y = 300;
    B[6].C = 9;
}

void on_enter() {
    if (QUIT != 0)
        GOING = -1;
    else
        GOING = NOT(GOING);
    if (GOING != 0) blank_prompt_line();
}

void on_esc() {
    if (GOING != 0) {
        GOING = 0; // pause
    } else if (QUIT == 0) {
        QUIT = -1; // the player gives up; the points so far count
        blank_prompt_line();
    } else {
        GOING = -1; // leave the game-over prompt
    }
}

void on_space() {
    if (QUIT != 0) {
        GOING = -1;
    } else if (GOING != 0) {
        XV = wrap16(-WIND); // stops the ball's own horizontal movement
    } else {
        GOING = -1; // start or continue
        blank_prompt_line();
    }
}

void act_on_game_key() {
    if (K.is_scan(scan::UP)) {
        if (SLOW > 0) SLOW -= SLOW_STEP;
    } else if (K.is_scan(scan::DOWN)) {
        if (SLOW < SLOWEST) SLOW += SLOW_STEP;
    } else if (K.is_scan(scan::LEFT)) {
        XV = -8;
    } else if (K.is_scan(scan::RIGHT)) {
        XV = 8;
    } else if (K.is(ch::ENTER)) {
        on_enter();
    } else if (K.is(ch::ESC)) {
        on_esc();
    } else if (K.is(ch::SPACE)) {
        on_space();
    } else if (K.is('k') || K.is('K')) {
        // A new radius for cheat mode, 0..64; without cheat mode it is never used.
        float r = 8 * RND();
        CHEATSIZE = CINT(r * r);
    }
}

void end_check() {
    if ((LIVES == 0 || ACROSS > CITY_LENGTH) && ENDED == 0) {
        ENDED = -1;
        GOING = 0;
        QUIT = -1;
    }
}

// About a second of polling that throws keys away, so keys hit at the end of the
// game do not reach the name entry. The clock falls back to 0 at midnight: the
// time waited is counted from the start, a wrap adding a day, so a wait that
// begins just before midnight still ends.
void wait_and_empty_type_ahead() {
    float start = clock_seconds();
    D = CLNG(start);
    float wait = static_cast<float>(D) + 1 - start; // 0.5 .. 1.5 seconds
    for (;;) {
        K = poll_key();
        float waited = clock_seconds() - start;
        if (waited < 0) waited += 86400.0f;
        if (waited > wait) break;
    }
}
} // namespace

void GAME() {
    start_game();
    do {
        // While running the status line is refreshed once every 64 frames.
        if (MOD(MINACROSS, 64) == 0 || GOING == 0 || QUIT != 0) DISPLAYTEXT();
        act_on_game_key();
        MAKELEVEL();
        CALCANDDISPLAY();
        end_check();
        pause_counting(D, SLOW);
        K = poll_key();
    } while (!(GOING != 0 && QUIT != 0));

    DISPLAYTEXT();
    wait_and_empty_type_ahead();
    clear_screen();
    if (CHEAT == 0) {
        ADDSCORE(POINTS);
    }
}

} // namespace trevlo
