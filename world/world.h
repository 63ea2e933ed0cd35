// Every record, table and global of the game, listed once. The lists below make
// the reset to program start, snapshots and state traces a loop over one list.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/keyboard.h"
#include "world/table.h"

namespace trevlo {

using int16 = std::int16_t;
using int32 = std::int32_t;

// A high-score name: exactly 16 characters, filled with blanks on the right.
struct Name16 {
    std::array<char, 16> chars{};
    std::string_view view() const { return {chars.data(), chars.size()}; }
    bool operator==(const Name16&) const = default;
};
// The first 16 characters of text, or all of it filled with blanks to 16.
Name16 name16(std::string_view text);

// Records, fields in their declared order. Each list names (type, field).
#define TREVLO_BUILDING_FIELDS(ENTRY)                                                              \
    ENTRY(int16, X) ENTRY(int16, Y) ENTRY(int16, W) ENTRY(int16, C)
#define TREVLO_EXTRA_FIELDS(ENTRY) ENTRY(int16, X) ENTRY(int16, Y) ENTRY(int16, C)
#define TREVLO_HELECOPTER_FIELDS(ENTRY)                                                            \
    ENTRY(int16, X)                                                                                \
    ENTRY(int16, Y) ENTRY(int16, XV) ENTRY(int16, YV) ENTRY(float, A) ENTRY(int16, MINX)           \
        ENTRY(int16, MAXX) ENTRY(int16, MINY) ENTRY(int16, MAXY) ENTRY(int16, C)
#define TREVLO_LIGHTNING_FIELDS(ENTRY)                                                             \
    ENTRY(int16, X) ENTRY(int16, D) ENTRY(int16, C) ENTRY(int16, B) ENTRY(int16, V)
#define TREVLO_XPLODE_FIELDS(ENTRY) ENTRY(int16, X) ENTRY(int16, Y) ENTRY(int16, D) ENTRY(int16, C)
#define TREVLO_RESCUELIGHT_FIELDS(ENTRY)                                                           \
    ENTRY(int16, X) ENTRY(int16, Y) ENTRY(float, A) ENTRY(float, V) ENTRY(int16, C)
#define TREVLO_SCORE_FIELDS(ENTRY) ENTRY(int16, S) ENTRY(Name16, N)
#define TREVLO_WEATHER_FIELDS(ENTRY) ENTRY(int16, X) ENTRY(int16, Y) ENTRY(int16, S) ENTRY(int16, V)

#define TREVLO_DECLARE_FIELD(type, name) type name{};
struct BUILDING { // one building: the outline from (X, Y) to (X + W, 480); C = 0 empty
    TREVLO_BUILDING_FIELDS(TREVLO_DECLARE_FIELD)
};
struct EXTRA { // a bonus (E) or a point token (P) at a point; C = 0 none
    TREVLO_EXTRA_FIELDS(TREVLO_DECLARE_FIELD)
};
struct HELECOPTER { // a helicopter patrolling its box; C = 0 empty
    TREVLO_HELECOPTER_FIELDS(TREVLO_DECLARE_FIELD)
};
struct LIGHTNING { // a bolt from the top of the screen to a roof; D = 0 none
    TREVLO_LIGHTNING_FIELDS(TREVLO_DECLARE_FIELD)
};
struct XPLODE { // a widening ring of fragments; C = 0 empty
    TREVLO_XPLODE_FIELDS(TREVLO_DECLARE_FIELD)
};
struct RESCUELIGHT { // a searchlight on a roof; C = 0 empty
    TREVLO_RESCUELIGHT_FIELDS(TREVLO_DECLARE_FIELD)
};
struct SCORE { // one line of the high-score table
    TREVLO_SCORE_FIELDS(TREVLO_DECLARE_FIELD)
};
struct WEATHER { // a rain drop or snow flake in screen pixels; V = 0 free
    TREVLO_WEATHER_FIELDS(TREVLO_DECLARE_FIELD)
};
#undef TREVLO_DECLARE_FIELD

// The routine WEATHER shares the record's name; this alias names the record
// wherever the routine is in scope.
using WEATHER_RECORD = struct WEATHER;

// The tables: (record, name, size).
#define TREVLO_WORLD_TABLES(ENTRY)                                                                 \
    ENTRY(BUILDING, B, 6)         /* buildings near the camera; slot 6 the start building */       \
    ENTRY(HELECOPTER, H, 8)       /* helicopters and the rescue helicopter */                      \
    ENTRY(EXTRA, E, 2)            /* bonuses */                                                    \
    ENTRY(LIGHTNING, L, 2)        /* lightning bolts */                                            \
    ENTRY(EXTRA, P, 8)            /* point tokens */                                               \
    ENTRY(XPLODE, Q, 6)           /* explosions */                                                 \
    ENTRY(RESCUELIGHT, R, 4)      /* rescue lights */                                              \
    ENTRY(SCORE, S, 16)           /* the high-score table, best first */                           \
    ENTRY(WEATHER_RECORD, W, 128) /* rain drops or snow flakes */

// The globals: (type, name). Integers are 16-bit, SLOW and D 32-bit.
#define TREVLO_WORLD_GLOBALS(ENTRY)                                                                \
    /* camera, level and slots */                                                                  \
    ENTRY(int16, ACROSS)                                                                           \
    ENTRY(int16, PACROSS) ENTRY(int16, MINACROSS) ENTRY(int16, PROGRESS) ENTRY(int16, NEWGAME)     \
        ENTRY(int16, WHICHB) ENTRY(int16, WHICHH) ENTRY(int16, WHICHQ) /* the ball */              \
        ENTRY(int16, X) ENTRY(int16, Y) ENTRY(int16, XV) ENTRY(int16, YV) ENTRY(int16, SIZE)       \
            ENTRY(int16, CHEATSIZE) ENTRY(float, BOUNCEPOWER) ENTRY(float, ANGLE)                  \
                ENTRY(float, CONTACT) ENTRY(int16, PX) ENTRY(int16, PY) ENTRY(int16, PSIZE)        \
                    ENTRY(float, PANGLE) ENTRY(int16, WIND)                                        \
                        ENTRY(int16, I) /* score, control and settings */                          \
        ENTRY(int16, LIVES) ENTRY(int16, POINTS) ENTRY(int16, GOING) ENTRY(int16, QUIT)            \
            ENTRY(int16, ENDED) ENTRY(int16, CHOICE) ENTRY(int32, SLOW) ENTRY(int16, CHEAT)        \
                ENTRY(int16, QON) ENTRY(int16, SHAKEON) ENTRY(int16, WINDOWON)                     \
                    ENTRY(float, SHAKED) ENTRY(int16, SHAKEX) ENTRY(int16, SHAKEY)                 \
                        ENTRY(int16, PSHAKEX)                                                      \
                            ENTRY(int16, PSHAKEY) /* scratch values shared by several routines */  \
        ENTRY(int16, A) ENTRY(int32, D) ENTRY(int16, F) ENTRY(int16, G) ENTRY(int16, J)            \
            ENTRY(int16, LX) ENTRY(float, C) ENTRY(float, V) ENTRY(int16, O) ENTRY(KeyText, K)

// Values that one routine keeps between its calls: (type, name, routine, name there).
#define TREVLO_WORLD_KEPT(ENTRY)                                                                   \
    ENTRY(int16, MAKELEVEL_PY, MAKELEVEL, PY)   /* height of the item made last */                 \
    ENTRY(char, MAKELEVEL_PO, MAKELEVEL, PO)    /* kind of that item: 'H', 'B' or a blank */       \
    ENTRY(float, SHAKE_CCOUNT, SHAKE, CCOUNT)   /* frames driving the shake's direction */         \
    ENTRY(int16, WEATHER_PCODE, WEATHER, PCODE) /* the code of the previous call */

// The game's globals and tables, by the names the game gives them. The game's own rooms
// (world, weather, frame, game, shell) pull them in with `using namespace world;`; the
// rest of the program, where a one-letter name is a local's, says world::B.
namespace world {
#define TREVLO_DECLARE_TABLE(record, name, size) extern Table<record, size> name;
#define TREVLO_DECLARE_GLOBAL(type, name) extern type name;
#define TREVLO_DECLARE_KEPT(type, name, routine, local) extern type name;
TREVLO_WORLD_TABLES(TREVLO_DECLARE_TABLE)
TREVLO_WORLD_GLOBALS(TREVLO_DECLARE_GLOBAL)
TREVLO_WORLD_KEPT(TREVLO_DECLARE_KEPT)
#undef TREVLO_DECLARE_TABLE
#undef TREVLO_DECLARE_GLOBAL
#undef TREVLO_DECLARE_KEPT
} // namespace world

// Program start: every variable and every field 0, every text empty.
void reset_world();

} // namespace trevlo
