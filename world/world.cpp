// The one definition of the game's state, and its reset to program start.
#include "world/world.h"

namespace trevlo {

namespace world {
#define TREVLO_DEFINE_TABLE(record, name, size) Table<record, size> name{};
#define TREVLO_DEFINE_GLOBAL(type, name) type name{};
// The kept list passes four arguments an entry, so the macro takes all four, though only the type
// and name make the variable.
#define TREVLO_DEFINE_KEPT(type, name, routine, local) type name{};
TREVLO_WORLD_TABLES(TREVLO_DEFINE_TABLE)
TREVLO_WORLD_GLOBALS(TREVLO_DEFINE_GLOBAL)
TREVLO_WORLD_KEPT(TREVLO_DEFINE_KEPT)
#undef TREVLO_DEFINE_TABLE
#undef TREVLO_DEFINE_GLOBAL
#undef TREVLO_DEFINE_KEPT
} // namespace world

using namespace world;

Name16 name16(std::string_view text) {
    Name16 n;
    // Blanks go in first because a new Name16 holds zero bytes and its comparison covers all 16
    // characters: a 3-letter text leaves 13 blanks.
    n.chars.fill(' ');
    for (std::size_t i = 0; i < n.chars.size() && i < text.size(); ++i) n.chars[i] = text[i];
    return n;
}

void reset_world() {
// Each slot becomes a fresh record, so score names return to zero bytes, not to the blanks name16
// fills in.
#define TREVLO_RESET_TABLE(record, name, size) name = Table<record, size>{};
#define TREVLO_RESET_GLOBAL(type, name) name = type{};
#define TREVLO_RESET_KEPT(type, name, routine, local) name = type{};
    TREVLO_WORLD_TABLES(TREVLO_RESET_TABLE)
    TREVLO_WORLD_GLOBALS(TREVLO_RESET_GLOBAL)
    TREVLO_WORLD_KEPT(TREVLO_RESET_KEPT)
#undef TREVLO_RESET_TABLE
#undef TREVLO_RESET_GLOBAL
#undef TREVLO_RESET_KEPT
}

} // namespace trevlo
