// The busy scene the frame benchmarks run in, and the whole world saved and put
// back so that every measured pass starts from the same scene.
#pragma once

#include <string>

#include "platform/random.h"
#include "world/world.h"

namespace trevlo::bench {

// Every table, global and kept value of the game, and the random generator.
struct WorldSnapshot {
#define TREVLO_SNAPSHOT_TABLE(record, name, size) Table<record, size> name;
#define TREVLO_SNAPSHOT_GLOBAL(type, name) type name;
#define TREVLO_SNAPSHOT_KEPT(type, name, routine, local) type name;
    TREVLO_WORLD_TABLES(TREVLO_SNAPSHOT_TABLE)
    TREVLO_WORLD_GLOBALS(TREVLO_SNAPSHOT_GLOBAL)
    TREVLO_WORLD_KEPT(TREVLO_SNAPSHOT_KEPT)
#undef TREVLO_SNAPSHOT_TABLE
#undef TREVLO_SNAPSHOT_GLOBAL
#undef TREVLO_SNAPSHOT_KEPT
    Pcg32 generator;
};

WorldSnapshot save_world();
void restore_world(const WorldSnapshot& snapshot);

// A running game at its busiest: six buildings with lit windows, eight
// helicopters, six explosion rings, 128 rain drops, two bolts, four rescue lights,
// both bonuses and eight point tokens, all on the screen, the camera shaking after
// a bounce and the ball in the air touching nothing. The screen is open and holds
// the scene's last picture.
void build_busy_scene();

// The scene after a pass still holds all of that (nothing taken, no landing); else
// false and why, since a benchmark of a quieter scene would flatter the frame.
bool scene_still_busy(std::string& why);

} // namespace trevlo::bench
