// The game state as one JSON object a line: every global, the values routines
// keep between calls and every table, under the game's own names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace trevlo::record {

// A state trace is at most this many bytes unless the command line says otherwise
// (--state-limit BYTES): about 650000 key polls, three hours of a game at its fastest pace.
// A run that would write more stops there, before the disk fills: a recording that names a
// thousand million polls would otherwise write terabytes.
constexpr std::int64_t DEFAULT_STATE_LIMIT = std::int64_t{1} << 30;

// The words of a trace stopped at its limit: "the state trace FILE reached its limit of N
// bytes (--state-limit BYTES changes it); the run was stopped".
std::string state_limit_words(std::string_view file, std::int64_t limit);

// Appends one line (ending in '\n') describing the state at key poll `poll`,
// while `screen` runs (menu, options, help, high scores, game, entry).
void append_state_line(std::string& out, std::int64_t poll, std::string_view screen);

} // namespace trevlo::record
