// The soak's checks: every value of the game against its range, after every poll.
#pragma once

#include <cstdint>

#include "world/world.h"

namespace trevlo::soak {

// What the run went through, so a soak that stopped reaching a part of the game says so.
struct Coverage {
    int games = 0, cheat_games = 0, snow_games = 0, city_ends = 0, lives_out = 0;
    int entries = 0, options = 0, help = 0, high_scores = 0;
    bool slow_at_zero = false, slow_at_top = false;
    int16 furthest = 0;
};

// Checks every rule on the state the pass before this poll left, and counts what the run
// reached. A broken rule is told on stderr the first time, with the state.
void check_after_pass(std::int64_t poll);

// How many rules broke, and how often in all.
int broken_rules();
std::int64_t breaks();

const Coverage& coverage();

} // namespace trevlo::soak
