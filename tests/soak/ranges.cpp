// The soak's checks: the ranges of every value of the game as a table of rules, and the
// checker that holds them against the state after every poll.
#include "soak/ranges.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "numeric/numeric.h"
#include "world/running_screen.h"

namespace trevlo::soak {

using namespace world;

namespace {

// ---------------------------------------------------------------------------------------------
// What the checks know besides the world: which screen ran the pass just shown, and the game.

enum class Scope {
    always,       // from the first poll on
    after_a_game, // once a game has started: its values stay after it, in the menu too
    in_game,      // polls of a game's own passes
    running,      // polls after a running frame (GOING is only cleared after the frame)
    normal_game,  // a game started without cheat mode, and what it leaves behind
    cheat_game,   // a game started in cheat mode, and what it leaves behind
};

struct Seen {
    bool game_started = false;
    bool in_game = false;
    bool cheat_game = false;   // CHEAT when the latest game started
    bool same_game = false;    // the poll before this one was of the same game
    bool options_used = false; // O is set once the options screen has run
    int16 last_across = 0;     // of the poll before, in the same game
    int16 last_minacross = 0;
    float last_ccount = 0;
};

bool applies(Scope scope, const Seen& seen) {
    switch (scope) {
    case Scope::always:
        return true;
    case Scope::after_a_game:
        return seen.game_started;
    case Scope::in_game:
        return seen.in_game;
    case Scope::running:
        return seen.in_game && GOING != 0;
    case Scope::normal_game:
        return seen.game_started && !seen.cheat_game;
    case Scope::cheat_game:
        return seen.game_started && seen.cheat_game;
    }
    return true;
}

constexpr bool in(double v, double lo, double hi) {
    return v >= lo && v <= hi;
}
constexpr bool flag(int16 v) {
    return v == -1 || v == 0;
}
bool whole(float v) {
    return std::isfinite(v) && v == std::floor(v);
}

// ---------------------------------------------------------------------------------------------
// The ranges of the game's state. Each bound is the game's own rule, or is worked out from
// the rules as its comment says, with a small margin; none is a value merely observed.

struct GlobalRule {
    const char* what;
    Scope scope;
    bool (*holds)(const Seen&);
};

// The camera ends a game once it passes 30000; the last frame's step can carry it at most
// the ball's 15 pixels plus a cheat radius jump of 64 and two grow bonuses of 3 beyond.
constexpr int CITY_END_REACH = 30100;
// The highest contact is with a helicopter at row 79 and the ball's centre just below row
// 0; from there a bounce at the cheat energy of 22 rises 22 * 23 / 2 = 253 pixels.
constexpr int HIGHEST_BALL = -260;
// A fall from that height to the ground at row 479 reaches a speed of about 39.
constexpr int FASTEST_FALL = 45;

const GlobalRule GLOBAL_RULES[] = {
    // The shell and the settings.
    {"CHOICE is a menu item, 1..5", Scope::always, [](const Seen&) { return in(CHOICE, 1, 5); }},
    {"SLOW is 0..500000", Scope::always, [](const Seen&) { return in(SLOW, 0, 500000); }},
    {"SLOW moves in steps of 2000", Scope::always, [](const Seen&) { return SLOW % 2000 == 0; }},
    {"CHEAT is a flag", Scope::always, [](const Seen&) { return flag(CHEAT); }},
    {"QON is a flag", Scope::always, [](const Seen&) { return flag(QON); }},
    {"SHAKEON is a flag", Scope::always, [](const Seen&) { return flag(SHAKEON); }},
    {"WINDOWON is a flag", Scope::always, [](const Seen&) { return flag(WINDOWON); }},
    {"O is 0 until the options screen runs, then 1..5", Scope::always,
     [](const Seen& s) { return s.options_used ? in(O, 1, 5) : O == 0; }},
    {"K holds 0, 1 or 2 bytes", Scope::always, [](const Seen&) { return K.length <= 2; }},
    {"QUIT is a flag", Scope::always, [](const Seen&) { return flag(QUIT); }},
    {"A, the loop index and pause counter, is 0..30001", Scope::always,
     [](const Seen&) { return in(A, 0, 30001); }},
    {"D, the frame delay counter, clock second or bolt row, is 0..500001", Scope::always,
     [](const Seen&) { return in(D, 0, 500001); }},
    {"J, a window inset INT((W MOD 86) / 2 + 3), is 0..45", Scope::always,
     [](const Seen&) { return in(J, 0, 45); }},
    {"WEATHER's PCODE is 0, 1 (rain) or 2 (snow)", Scope::always,
     [](const Seen&) { return in(WEATHER_PCODE, 0, 2); }},
    {"SHAKE's CCOUNT counts frames: whole and never going back", Scope::always,
     [](const Seen& s) { return whole(SHAKE_CCOUNT) && SHAKE_CCOUNT >= s.last_ccount; }},
    {"MAKELEVEL's PO is none yet, a blank, 'H' or 'B'", Scope::always,
     [](const Seen&) {
         return MAKELEVEL_PO == 0 || MAKELEVEL_PO == ' ' || MAKELEVEL_PO == 'H' ||
                MAKELEVEL_PO == 'B';
     }},
    {"MAKELEVEL's PY is 0 before the first game, then a height 80..439", Scope::always,
     [](const Seen&) { return MAKELEVEL_PY == 0 || in(MAKELEVEL_PY, 80, 439); }},

    // Camera, level and slots.
    {"ACROSS is 0..30000 and one frame's step", Scope::after_a_game,
     [](const Seen&) { return in(ACROSS, 0, CITY_END_REACH); }},
    {"ACROSS never decreases within a game", Scope::in_game,
     [](const Seen& s) { return !s.same_game || ACROSS >= s.last_across; }},
    {"PACROSS is the camera of the frame before: 0..ACROSS", Scope::after_a_game,
     [](const Seen&) { return in(PACROSS, 0, ACROSS); }},
    {"MINACROSS is -256..ACROSS (it pushes the camera once it passes it)", Scope::after_a_game,
     [](const Seen&) { return in(MINACROSS, -256, ACROSS); }},
    {"MINACROSS moves by at most 1 per pass, never back", Scope::in_game,
     [](const Seen& s) { return !s.same_game || in(MINACROSS - s.last_minacross, 0, 1); }},
    {"PROGRESS is 500..ACROSS + 800 + 179 + 449 (the longest patrol made at the frontier)",
     Scope::after_a_game, [](const Seen&) { return in(PROGRESS, 500, ACROSS + 1428); }},
    {"NEWGAME is a flag", Scope::always, [](const Seen&) { return flag(NEWGAME); }},
    {"WHICHB is 0..6", Scope::always, [](const Seen&) { return in(WHICHB, 0, 6); }},
    {"WHICHH is 0..8", Scope::always, [](const Seen&) { return in(WHICHH, 0, 8); }},
    {"WHICHQ is 0..6", Scope::always, [](const Seen&) { return in(WHICHQ, 0, 6); }},

    // The ball.
    {"X, the ball's centre, is in view: ACROSS..ACROSS + 640", Scope::after_a_game,
     [](const Seen&) { return in(X - ACROSS, 0, 640); }},
    {"after a running frame the ball lies within the view, but for two grow bonuses of 3",
     Scope::running,
     [](const Seen&) { return X - SIZE >= ACROSS - 6 && X + SIZE <= ACROSS + 640 + 6; }},
    // The ground test comes before the bonuses, so two grow bonuses may take the ball 6
    // below the ground until the next frame lands it.
    {"Y: the ball stands above the ground and below its highest bounce", Scope::after_a_game,
     [](const Seen&) { return in(Y, HIGHEST_BALL, 479 - SIZE + 6) || Y == -200; }},
    {"with no lives left the ball is parked at y -200", Scope::after_a_game,
     [](const Seen&) { return LIVES != 0 || Y == -200; }},
    {"XV is -8, 8, -WIND or 0", Scope::after_a_game,
     [](const Seen&) { return XV == -8 || XV == 8 || XV == -WIND || XV == 0; }},
    {"YV is -22..45: a bounce's energy up, gravity down until the landing", Scope::after_a_game,
     [](const Seen&) { return in(YV, -22, FASTEST_FALL); }},
    {"SIZE is 18..40 outside cheat mode", Scope::normal_game,
     [](const Seen&) { return in(SIZE, 18, 40); }},
    {"SIZE is 0..64 in cheat mode", Scope::cheat_game, [](const Seen&) { return in(SIZE, 0, 64); }},
    {"in cheat mode SIZE is CHEATSIZE after a running frame, or 40 after a grow bonus",
     Scope::running,
     [](const Seen& s) {
         return !s.cheat_game || SIZE == CHEATSIZE || in(SIZE - CHEATSIZE, 3, 6) || SIZE == 40;
     }},
    {"CHEATSIZE is 0..64", Scope::after_a_game, [](const Seen&) { return in(CHEATSIZE, 0, 64); }},
    {"BOUNCEPOWER is a whole number", Scope::after_a_game,
     [](const Seen&) { return whole(BOUNCEPOWER); }},
    {"BOUNCEPOWER is 14..20 outside cheat mode", Scope::normal_game,
     [](const Seen&) { return in(BOUNCEPOWER, 14, 20); }},
    {"BOUNCEPOWER is 22 in cheat mode, plus 3 for each of two energy bonuses", Scope::cheat_game,
     [](const Seen&) { return BOUNCEPOWER == 22 || BOUNCEPOWER == 25 || BOUNCEPOWER == 28; }},
    {"ANGLE is (WIND + XV) / 20 + 4.712385 after a running frame", Scope::running,
     [](const Seen&) { return ANGLE == wrap16(WIND + XV) / 20.0f + ANGLE_UP; }},
    {"ANGLE is a finite number", Scope::always, [](const Seen&) { return std::isfinite(ANGLE); }},
    {"CONTACT is -1 or 0", Scope::always,
     [](const Seen&) { return CONTACT == -1 || CONTACT == 0; }},
    {"PX, PY are the ball of the frame before: one frame's move away", Scope::in_game,
     [](const Seen&) { return in(X - PX, -640, 640) && in(Y - PY, -700, 700); }},
    {"PSIZE is a radius the ball had: 0..64", Scope::after_a_game,
     [](const Seen&) { return in(PSIZE, 0, 64); }},
    {"WIND is 1, or 7 in cheat mode", Scope::after_a_game,
     [](const Seen& s) { return WIND == (s.cheat_game ? 7 : 1); }},
    {"I, the shield, is a flag", Scope::always, [](const Seen&) { return flag(I); }},

    // Score and control.
    {"LIVES is 0..8", Scope::after_a_game, [](const Seen&) { return in(LIVES, 0, 8); }},
    {"POINTS is 0 or more", Scope::after_a_game, [](const Seen&) { return POINTS >= 0; }},
    {"GOING is a flag", Scope::always, [](const Seen&) { return flag(GOING); }},
    {"ENDED is a flag", Scope::always, [](const Seen&) { return flag(ENDED); }},
    {"an ended game has QUIT set", Scope::in_game,
     [](const Seen&) { return ENDED == 0 || QUIT != 0; }},
    {"CHEAT stays as it was when the game started", Scope::in_game,
     [](const Seen& s) { return (CHEAT != 0) == s.cheat_game; }},

    // The shake.
    {"SHAKED is 0..100 (100 on a landing, then divided by 1.2)", Scope::always,
     [](const Seen&) { return in(SHAKED, 0, 100); }},
    {"SHAKEX, SHAKEY are at most 100 / 1.2 = 83 either way", Scope::always,
     [](const Seen&) { return in(SHAKEX, -83, 83) && in(SHAKEY, -83, 83); }},
    {"PSHAKEX, PSHAKEY are at most 83 either way", Scope::always,
     [](const Seen&) { return in(PSHAKEX, -83, 83) && in(PSHAKEY, -83, 83); }},
    {"with the shake off every offset is 0", Scope::in_game,
     [](const Seen&) {
         return SHAKEON != 0 || (SHAKEX == 0 && SHAKEY == 0 && PSHAKEX == 0 && PSHAKEY == 0);
     }},
};

// Rules for every slot of a table.
template <class Record> struct SlotRule {
    const char* what;
    Scope scope;
    bool (*holds)(const Record&);
};

// Building slots hold generated buildings (roof 80..439, width 60..279) or the start
// building from world x 1 to 501 with its roof at row 300.
bool start_building(const BUILDING& b) {
    return b.X == 1 && b.W == 500 && b.Y == 300;
}
const SlotRule<BUILDING> BUILDING_RULES[] = {
    {"B[i].C is 0 or a colour 9..13", Scope::always,
     [](const BUILDING& b) { return b.C == 0 || in(b.C, 9, 13); }},
    {"B[i].Y, the roof, is 80..439", Scope::after_a_game,
     [](const BUILDING& b) { return b.C == 0 || in(b.Y, 80, 439) || start_building(b); }},
    {"B[i].W, the width, is 60..279", Scope::after_a_game,
     [](const BUILDING& b) { return b.C == 0 || in(b.W, 60, 279) || start_building(b); }},
    {"B[i].X lies between the city's start and the frontier", Scope::after_a_game,
     [](const BUILDING& b) { return b.C == 0 || in(b.X, 1, PROGRESS); }},
};

// A helicopter from level generation patrols at 2..4 pixels a frame or 1..3 up and down;
// the rescue helicopter flies with the ball at WIND + 8.
const SlotRule<HELECOPTER> HELECOPTER_RULES[] = {
    {"H[i].C is 0 or a colour 9..13", Scope::always,
     [](const HELECOPTER& h) { return h.C == 0 || in(h.C, 9, 13); }},
    {"H[i].X stays inside its patrol box", Scope::always,
     [](const HELECOPTER& h) { return h.C == 0 || in(h.X, h.MINX, h.MAXX); }},
    // A vertical patrol from a low item may get a box upside down (MAXY below MINY); the
    // two clamps then hold it at MAXY.
    {"H[i].Y stays inside its patrol box", Scope::always,
     [](const HELECOPTER& h) {
         return h.C == 0 || in(h.Y, std::min(h.MINY, h.MAXY), std::max(h.MINY, h.MAXY));
     }},
    {"H[i]'s patrol box lies at rows 79..459", Scope::always,
     [](const HELECOPTER& h) { return h.C == 0 || (h.MINY >= 79 && h.MAXY <= 459); }},
    {"H[i].XV is 0, 2..4 or the rescue's 9 or 15, either way", Scope::always,
     [](const HELECOPTER& h) {
         const int v = std::abs(h.XV);
         return h.C == 0 || v == 0 || in(v, 2, 4) || v == 9 || v == 15;
     }},
    {"H[i].YV is at most 3 either way", Scope::always,
     [](const HELECOPTER& h) { return h.C == 0 || in(h.YV, -3, 3); }},
    {"H[i].A, the rotor, is 0..6.28318", Scope::always,
     [](const HELECOPTER& h) { return in(h.A, 0, ANGLE_TWO_PI); }},
};

const SlotRule<EXTRA> BONUS_RULES[] = {
    {"E[i].C is 0 or a bonus kind 1..3", Scope::always,
     [](const EXTRA& e) { return in(e.C, 0, 3); }},
    {"E[i].Y is a row 0..479", Scope::always,
     [](const EXTRA& e) { return e.C == 0 || in(e.Y, 0, 479); }},
    {"E[i].X is placed at most 799 pixels ahead of the camera", Scope::after_a_game,
     [](const EXTRA& e) { return e.C == 0 || e.X <= ACROSS + 799; }},
};

const SlotRule<EXTRA> TOKEN_RULES[] = {
    {"P[i].C is 0 or 10", Scope::always, [](const EXTRA& p) { return p.C == 0 || p.C == 10; }},
    {"P[i].Y is a row 0..479", Scope::always,
     [](const EXTRA& p) { return p.C == 0 || in(p.Y, 0, 479); }},
    {"P[i].X is 50..ACROSS + 799", Scope::after_a_game,
     [](const EXTRA& p) { return p.C == 0 || in(p.X, 50, ACROSS + 799); }},
};

// A slot keeps the values of an arming over an empty building slot, so B, C and V are set
// or 0 whatever D is.
const SlotRule<LIGHTNING> LIGHTNING_RULES[] = {
    {"L[i].D is 0 or 50..99", Scope::always,
     [](const LIGHTNING& l) { return l.D == 0 || in(l.D, 50, 99); }},
    {"L[i].C is 14 while it builds up, 15 once it struck", Scope::always,
     [](const LIGHTNING& l) { return l.C == 0 || l.C == 14 || l.C == 15; }},
    {"L[i].B is a building slot 1..6", Scope::always,
     [](const LIGHTNING& l) { return l.B == 0 || in(l.B, 1, 6); }},
    {"L[i].V, the first run, is 60..119", Scope::always,
     [](const LIGHTNING& l) { return l.V == 0 || in(l.V, 60, 119); }},
    {"an active bolt has its colour, building and run", Scope::always,
     [](const LIGHTNING& l) { return l.D == 0 || (l.C != 0 && l.B != 0 && l.V != 0); }},
};

// The colours MAKEXPLODE is given: tokens 10, bonuses 11..13, lightning 14.
const SlotRule<XPLODE> XPLODE_RULES[] = {
    {"Q[i].C is 0 or a colour 10..14", Scope::always,
     [](const XPLODE& q) { return q.C == 0 || in(q.C, 10, 14); }},
    {"Q[i].D, the ring's radius, stays 0 or more within 16 bits", Scope::always,
     [](const XPLODE& q) { return q.D >= 0; }},
    {"Q[i].D grows in steps of 8", Scope::always,
     [](const XPLODE& q) { return q.D % 8 == 0 || q.D > 32767 - 8; }},
    {"Q[i].Y is a row 0..479", Scope::always,
     [](const XPLODE& q) { return q.C == 0 || in(q.Y, 0, 479); }},
};

// The beam turns back once past 3.14159 or 6.28318, so it passes them by less than a step.
constexpr float FASTEST_SWEEP = 0.07f;
const SlotRule<RESCUELIGHT> LIGHT_RULES[] = {
    {"R[i].C is 0 or a building colour 9..13", Scope::always,
     [](const RESCUELIGHT& r) { return r.C == 0 || in(r.C, 9, 13); }},
    {"R[i].A swings over the upper half circle", Scope::always,
     [](const RESCUELIGHT& r) {
         return r.C == 0 || in(r.A, ANGLE_PI - FASTEST_SWEEP, ANGLE_TWO_PI + FASTEST_SWEEP);
     }},
    {"R[i].V is 0.02 up to 0.07 (r / 20 + 0.02 in single precision) either way", Scope::always,
     [](const RESCUELIGHT& r) { return r.C == 0 || in(std::fabs(r.V), 0.02f, FASTEST_SWEEP); }},
    {"R[i].Y stands 24 above a roof: 56..415", Scope::always,
     [](const RESCUELIGHT& r) { return r.C == 0 || in(r.Y, 56, 415); }},
};

// Drops are made at row -8 and fall V per step; they drift WIND (0, 1 or 7) to the right
// for at most 81 steps before they pass row 479.
const SlotRule<WEATHER_RECORD> DROP_RULES[] = {
    {"W[i].V is 0 or a fall of 6..11", Scope::always,
     [](const WEATHER_RECORD& w) { return w.V == 0 || in(w.V, 6, 11); }},
    {"W[i].S is a streak of 4..7", Scope::always,
     [](const WEATHER_RECORD& w) { return w.V == 0 || in(w.S, 4, 7); }},
    {"W[i].Y is -8 plus whole falls, at most row 479", Scope::always,
     [](const WEATHER_RECORD& w) {
         return w.V == 0 || (in(w.Y, -8, 479) && (w.Y + 8) % w.V == 0);
     }},
    {"W[i].X is 0..639 and its drift", Scope::always,
     [](const WEATHER_RECORD& w) { return w.V == 0 || in(w.X, 0, 639 + 7 * 81); }},
};

// ---------------------------------------------------------------------------------------------
// Describing the state when a rule breaks.

std::string text(int16 v) {
    return std::to_string(v);
}
std::string text(int32 v) {
    return std::to_string(v);
}
std::string text(float v) {
    char out[32];
    std::snprintf(out, sizeof out, "%.9g", static_cast<double>(v));
    return out;
}
std::string text(char v) {
    return std::to_string(static_cast<int>(v));
}
std::string text(const KeyText& k) {
    std::string out = "\"";
    for (char c : k.view()) out += std::to_string(static_cast<unsigned char>(c)) + ";";
    return out + "\"";
}
std::string text(const Name16& n) {
    return "\"" + std::string(n.view()) + "\"";
}

#define TREVLO_SOAK_SHOW_FIELD(type, name) out += " " #name "=" + text(r.name);
std::string text(const BUILDING& r) {
    std::string out;
    TREVLO_BUILDING_FIELDS(TREVLO_SOAK_SHOW_FIELD)
    return out;
}
std::string text(const HELECOPTER& r) {
    std::string out;
    TREVLO_HELECOPTER_FIELDS(TREVLO_SOAK_SHOW_FIELD)
    return out;
}
std::string text(const EXTRA& r) {
    std::string out;
    TREVLO_EXTRA_FIELDS(TREVLO_SOAK_SHOW_FIELD)
    return out;
}
std::string text(const LIGHTNING& r) {
    std::string out;
    TREVLO_LIGHTNING_FIELDS(TREVLO_SOAK_SHOW_FIELD)
    return out;
}
std::string text(const XPLODE& r) {
    std::string out;
    TREVLO_XPLODE_FIELDS(TREVLO_SOAK_SHOW_FIELD)
    return out;
}
std::string text(const RESCUELIGHT& r) {
    std::string out;
    TREVLO_RESCUELIGHT_FIELDS(TREVLO_SOAK_SHOW_FIELD)
    return out;
}
std::string text(const WEATHER_RECORD& r) {
    std::string out;
    TREVLO_WEATHER_FIELDS(TREVLO_SOAK_SHOW_FIELD)
    return out;
}
#undef TREVLO_SOAK_SHOW_FIELD

std::string globals_text() {
    std::string out;
#define TREVLO_SOAK_SHOW_GLOBAL(type, name) out += " " #name "=" + text(name);
    TREVLO_WORLD_GLOBALS(TREVLO_SOAK_SHOW_GLOBAL)
#undef TREVLO_SOAK_SHOW_GLOBAL
    out += " MAKELEVEL.PY=" + text(MAKELEVEL_PY) + " MAKELEVEL.PO=" + text(MAKELEVEL_PO);
    out += " SHAKE.CCOUNT=" + text(SHAKE_CCOUNT) + " WEATHER.PCODE=" + text(WEATHER_PCODE);
    return out;
}

// ---------------------------------------------------------------------------------------------
// The checker: every rule after every poll. A broken rule is told once, with the state, and
// counted from then on.

class Checker {
  public:
    void after_pass(std::int64_t poll) {
        note_screen();
        poll_ = poll;
        for (const GlobalRule& rule : GLOBAL_RULES)
            if (applies(rule.scope, seen_) && !rule.holds(seen_)) broken(rule.what, globals_text());
        check_table(B, BUILDING_RULES, "B");
        check_table(H, HELECOPTER_RULES, "H");
        check_table(E, BONUS_RULES, "E");
        check_table(P, TOKEN_RULES, "P");
        check_table(L, LIGHTNING_RULES, "L");
        check_table(Q, XPLODE_RULES, "Q");
        check_table(R, LIGHT_RULES, "R");
        check_table(W, DROP_RULES, "W");
        check_score_table();
        remember();
    }

    int broken_rules() const { return broken_rules_; }
    std::int64_t breaks() const { return breaks_; }

    Coverage coverage;

  private:
    void note_screen() {
        const bool game_now = running_screen == RunningScreen::game;
        seen_.same_game = game_now && seen_.in_game;
        if (game_now && !seen_.in_game) start_of_game();
        if (!game_now && seen_.in_game) end_of_game();
        if (running_screen != last_screen_) count_visit();
        last_screen_ = running_screen;
        seen_.in_game = game_now;
        if (running_screen == RunningScreen::options) seen_.options_used = true;
        if (SLOW == 0) coverage.slow_at_zero = true;
        if (SLOW == 500000) coverage.slow_at_top = true;
    }
    void start_of_game() {
        seen_.game_started = true;
        seen_.cheat_game = CHEAT != 0;
        ++coverage.games;
        if (seen_.cheat_game) ++coverage.cheat_games;
    }
    void end_of_game() {
        if (ACROSS >= 15000) ++coverage.snow_games;
        if (ACROSS > 30000) ++coverage.city_ends;
        if (LIVES == 0) ++coverage.lives_out;
        if (ACROSS > coverage.furthest) coverage.furthest = ACROSS;
    }
    void count_visit() {
        switch (running_screen) {
        case RunningScreen::entry:
            ++coverage.entries;
            break;
        case RunningScreen::options:
            ++coverage.options;
            break;
        case RunningScreen::help:
            ++coverage.help;
            break;
        case RunningScreen::high_scores:
            ++coverage.high_scores;
            break;
        default:
            break;
        }
    }
    void remember() {
        seen_.last_across = ACROSS;
        seen_.last_minacross = MINACROSS;
        seen_.last_ccount = SHAKE_CCOUNT;
    }

    template <class Record, int N, std::size_t M>
    void check_table(const Table<Record, N>& table, const SlotRule<Record> (&rules)[M],
                     const char* name) {
        for (const SlotRule<Record>& rule : rules) {
            if (!applies(rule.scope, seen_)) continue;
            for (int i = 1; i <= N; ++i)
                if (!rule.holds(table[i]))
                    broken(rule.what, std::string(name) + "[" + std::to_string(i) +
                                          "]:" + text(table[i]) + "\n  " + globals_text());
        }
    }

    // The table starts sorted and entries go in below every score at least as high. While a
    // name is typed the old sixteenth entry waits at the new entry's place.
    void check_score_table() {
        for (int i = 1; i <= S.size; ++i)
            if (S[i].S < 0) broken("S[i].S, a game's points, is 0 or more", score_table_text());
        const bool typing = running_screen == RunningScreen::entry;
        bool sorted = in_rank_order(0);
        for (int waiting = 1; typing && !sorted && waiting <= S.size; ++waiting)
            sorted = in_rank_order(waiting);
        if (!sorted)
            broken(typing ? "S is in rank order but for the place of the entry being typed"
                          : "S is in rank order, highest first",
                   score_table_text());
    }
    // In rank order leaving out the entry `skipped` (0: none).
    static bool in_rank_order(int skipped) {
        int16 above = 32767;
        for (int i = 1; i <= S.size; ++i) {
            if (i == skipped) continue;
            if (S[i].S > above) return false;
            above = S[i].S;
        }
        return true;
    }
    static std::string score_table_text() {
        std::string out;
        for (int i = 1; i <= S.size; ++i) out += " " + text(S[i].N) + "=" + text(S[i].S);
        return out;
    }

    void broken(const char* rule, const std::string& state) {
        ++breaks_;
        for (const char* told : told_)
            if (told == rule) return;
        if (told_count_ < MAX_TOLD) told_[told_count_++] = rule;
        ++broken_rules_;
        std::fprintf(stderr, "soak: poll %lld (%s): broken: %s\n  %s\n",
                     static_cast<long long>(poll_), running_screen_name(), rule, state.c_str());
    }

    static constexpr int MAX_TOLD = 200;
    const char* told_[MAX_TOLD]{};
    int told_count_ = 0;
    int broken_rules_ = 0;
    std::int64_t breaks_ = 0;
    std::int64_t poll_ = 0;
    Seen seen_;
    RunningScreen last_screen_ = RunningScreen::menu;
};

Checker checker;

} // namespace

void check_after_pass(std::int64_t poll) {
    checker.after_pass(poll);
}

int broken_rules() {
    return checker.broken_rules();
}

std::int64_t breaks() {
    return checker.breaks();
}

const Coverage& coverage() {
    return checker.coverage;
}

} // namespace trevlo::soak
