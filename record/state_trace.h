// The game state as one JSON object a line: every global, the values routines
// keep between calls and every table, under the game's own names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace trevlo::record {

// Appends one line (ending in '\n') describing the state at key poll `poll`,
// while `screen` runs (menu, options, help, high scores, game, entry).
void append_state_line(std::string& out, std::int64_t poll, std::string_view screen);

} // namespace trevlo::record
