// The busy scene: every kind of picture of a game on the screen at once.
#include "bench/busy_scene.h"

#include "frame/bonuses.h"
#include "frame/frame.h"
#include "numeric/numeric.h"
#include "picture/screen.h"
#include "picture/text.h"
#include "weather/weather.h"

namespace trevlo::bench {

using namespace world;

namespace {
constexpr int16 CAMERA = 2000; // well inside the rain half of the city
constexpr int16 TOKEN_COLOUR = 10;

// Positions set here and in the builders below count from CAMERA, so X = CAMERA + 320 puts the
// ball 320 columns right of the view's left edge, half of the 640 columns.
void running_game() {
    reset_world();
    SLOW = 2000;
    // On is -1 and off is 0 for these flags; scene_still_busy tests QON, WINDOWON and GOING
    // against 0 after a pass.
    QON = -1;
    SHAKEON = -1;
    WINDOWON = -1;
    ACROSS = CAMERA;
    PACROSS = CAMERA - 1;
    MINACROSS = CAMERA;
    PROGRESS = CAMERA + 900; // far enough ahead: MAKELEVEL has nothing to add
    GOING = -1;
    LIVES = 8;
    SHAKED = 20; // a bounce a few frames ago
    WIND = 1;
    // The ball high over the middle of the screen, rising slowly: no roof, helicopter
    // or item within reach in this frame.
    SIZE = 18;
    BOUNCEPOWER = 14;
    ANGLE = ANGLE_UP;
    X = CAMERA + 320;
    Y = 40;
    YV = -1;
    XV = 0;
}

// Overlapping, with roofs from row 120 down: three columns of windows each.
void buildings() {
    const int16 roofs[6] = {120, 200, 150, 260, 180, 220};
    for (int i = 1; i <= 6; ++i) {
        // The left edges run 1960, 2070 and so on to 2510. With a width of 260 and a step of 110,
        // each building overlaps the next by 150.
        B[i].X = wrap16(CAMERA - 40 + 110 * (i - 1));
        B[i].W = 260;
        B[i].Y = roofs[i - 1];
        // Colours run 9 to 13 and the sixth building starts again at 9. None is 0, because
        // scene_still_busy counts a building only while C > 0.
        B[i].C = wrap16(9 + (i - 1) % 5);
    }
}

// Lights 1 to 4 stand on buildings 2 to 5 and copy their position and colour, so buildings() must
// have run first.
void rescue_lights() {
    for (int i = 1; i <= 4; ++i) {
        const BUILDING& roof = B[i + 1];
        R[i].X = wrap16(roof.X + 60);
        R[i].Y = wrap16(roof.Y - 24);
        // The lights lean -0.3, 0, 0.3 and 0.6 radians from straight up.
        R[i].A = ANGLE_UP + 0.3f * static_cast<float>(i - 2);
        R[i].V = 0.03f;
        R[i].C = roof.C;
    }
}

// Back and forth in wide boxes, below the ball's reach.
void helicopters() {
    for (int i = 1; i <= 8; ++i) {
        HELECOPTER& h = H[i];
        h.X = wrap16(CAMERA + 40 + 75 * (i - 1));
        // Rows cycle through 110, 155, 200 and 245, so helicopters 1 and 5 share a row, 300
        // columns apart.
        h.Y = wrap16(110 + 45 * ((i - 1) % 4));
        h.XV = i % 2 == 0 ? int16{2} : int16{-2};
        h.YV = 0;
        h.MINX = wrap16(h.X - 100);
        h.MAXX = wrap16(h.X + 100);
        h.MINY = wrap16(h.Y - 1);
        h.MAXY = wrap16(h.Y + 1);
        h.A = 0.7f * static_cast<float>(i);
        h.C = wrap16(9 + i % 5);
    }
}

void rings() {
    for (int i = 1; i <= 6; ++i) {
        Q[i].X = wrap16(CAMERA + 100 * i - 30);
        Q[i].Y = 260;
        Q[i].D = wrap16(16 * i);
        Q[i].C = wrap16(10 + i % 5);
    }
    // Matches the last slot the loop filled; change both together.
    WHICHQ = 6;
}

void rain() {
    for (int i = 1; i <= 128; ++i) {
        // Drops are placed from 0 to 639 without CAMERA, unlike the other items. Drop 128 gives
        // 640 and wraps to column 0, so all 128 columns differ.
        W[i].X = wrap16((i * 5) % 640);
        W[i].Y = wrap16((i * 37) % 440);
        W[i].S = wrap16(4 + i % 4);
        W[i].V = wrap16(6 + i % 6);
    }
    WEATHER_PCODE = WEATHER_RAIN;
}

// Two yellow bolts building up over the second and fifth buildings.
void bolts() {
    const int roofs[2] = {2, 5};
    for (int i = 1; i <= 2; ++i) {
        LIGHTNING& bolt = L[i];
        // B holds the building's table index, and the next line reads that building's X, so
        // buildings() must come first: bolt 1 gets 2070 + 20 = 2090.
        bolt.B = wrap16(roofs[i - 1]);
        bolt.X = wrap16(B[bolt.B].X + 20);
        bolt.V = 80;
        bolt.D = 60;
        bolt.C = 14;
    }
}

void bonuses_and_tokens() {
    for (int i = 1; i <= 2; ++i) {
        E[i].X = wrap16(CAMERA + 440 + 60 * i);
        E[i].Y = wrap16(280 + 50 * i);
        E[i].C = i == 1 ? GROW_BONUS : ENERGY_BONUS;
    }
    for (int i = 1; i <= 8; ++i) {
        P[i].X = wrap16(CAMERA + 30 + 75 * (i - 1));
        P[i].Y = wrap16(380 + 30 * (i % 3));
        P[i].C = TOKEN_COLOUR;
    }
}

// Counts from 1 to N inclusive, as the world's tables are numbered from 1.
template <class T, int N> int used(const Table<T, N>& table, bool (*in_use)(const T&)) {
    int n = 0;
    for (int i = 1; i <= N; ++i) n += in_use(table[i]) ? 1 : 0;
    return n;
}
} // namespace

// The world's own lists expand to one assignment per entry, and the same lists declare the
// snapshot's fields, so an entry added there is saved and restored with no change here. The
// generator is copied by hand.
WorldSnapshot save_world() {
    WorldSnapshot s;
#define TREVLO_SAVE_TABLE(record, name, size) s.name = world::name;
#define TREVLO_SAVE_GLOBAL(type, name) s.name = world::name;
#define TREVLO_SAVE_KEPT(type, name, routine, local) s.name = world::name;
    TREVLO_WORLD_TABLES(TREVLO_SAVE_TABLE)
    TREVLO_WORLD_GLOBALS(TREVLO_SAVE_GLOBAL)
    TREVLO_WORLD_KEPT(TREVLO_SAVE_KEPT)
#undef TREVLO_SAVE_TABLE
#undef TREVLO_SAVE_GLOBAL
#undef TREVLO_SAVE_KEPT
    s.generator = builtin_generator();
    return s;
}

// Putting the generator back as well makes each pass draw the same random numbers.
void restore_world(const WorldSnapshot& s) {
#define TREVLO_RESTORE_TABLE(record, name, size) world::name = s.name;
#define TREVLO_RESTORE_GLOBAL(type, name) world::name = s.name;
#define TREVLO_RESTORE_KEPT(type, name, routine, local) world::name = s.name;
    TREVLO_WORLD_TABLES(TREVLO_RESTORE_TABLE)
    TREVLO_WORLD_GLOBALS(TREVLO_RESTORE_GLOBAL)
    TREVLO_WORLD_KEPT(TREVLO_RESTORE_KEPT)
#undef TREVLO_RESTORE_TABLE
#undef TREVLO_RESTORE_GLOBAL
#undef TREVLO_RESTORE_KEPT
    builtin_generator() = s.generator;
}

void build_busy_scene() {
    install_random_source(nullptr);
    // A fixed seed makes every build start from the same random sequence, so runs can be compared.
    builtin_generator().reseed(20240601);
    open_screen();
    running_game();
    buildings();
    rescue_lights();
    helicopters();
    rings();
    rain();
    bolts();
    bonuses_and_tokens();
    // One frame draws what the next erases, as in a game under way.
    CALCANDDISPLAY();
    // running_game left these one apart for the frame just drawn; a snapshot taken from here on
    // has them equal.
    PACROSS = ACROSS;
}

// Stops at the first check that fails and leaves why untouched on success. The counts repeat the
// loop bounds of the builders above, so change both together.
bool scene_still_busy(std::string& why) {
    auto fail = [&why](const char* what) {
        why = what;
        return false;
    };
    // The unary plus turns the lambda into a plain function pointer; without it the compiler could
    // not deduce used()'s template arguments.
    if (used(
            B, +[](const BUILDING& b) { return b.C > 0; }) != 6)
        return fail("buildings");
    if (used(
            H, +[](const HELECOPTER& h) { return h.C > 0; }) != 8)
        return fail("helicopters");
    if (used(
            Q, +[](const XPLODE& q) { return q.C > 0; }) != 6)
        return fail("rings");
    // Up to 8 of the 128 drops may be idle after a pass; the other tables must match exactly.
    if (used(
            W, +[](const WEATHER_RECORD& w) { return w.V != 0; }) < 120)
        return fail("rain");
    if (used(
            L, +[](const LIGHTNING& l) { return l.D > 0; }) != 2)
        return fail("bolts");
    if (used(
            R, +[](const RESCUELIGHT& r) { return r.C > 0; }) != 4)
        return fail("lights");
    if (used(
            E, +[](const EXTRA& e) { return e.C > 0; }) != 2)
        return fail("bonuses");
    if (used(
            P, +[](const EXTRA& p) { return p.C > 0; }) != 8)
        return fail("tokens");
    if (LIVES != 8 || GOING == 0) return fail("the ball landed");
    if (WINDOWON == 0 || QON == 0) return fail("settings");
    return true;
}

} // namespace trevlo::bench
