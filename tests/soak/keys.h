// The soak's keys: one every few polls, bursts and keys held down, some chosen for the
// screen that reads them and one player who steers onto the roofs, the rest any key at all.
#pragma once

#include <cstdint>

namespace trevlo::soak {

// The keys come from a generator of their own, seeded here.
void seed_keys(std::uint64_t seed);

// The keys that arrive before this poll go into the type-ahead buffer. Called from the
// poll's own event pump, so the menu's choice is the one the first key will meet.
void keys_before_poll(std::int64_t poll);

struct KeyCounts {
    std::int64_t sent = 0;
    std::int64_t held_back = 0;  // that would have chosen the menu's Quit
    std::int64_t overflowed = 0; // sent into a full type-ahead buffer, and dropped
};
KeyCounts key_counts();

} // namespace trevlo::soak
