// A whole run of the program on the headless host, driven by a key script, with
// PNG pictures and a state trace as asked for.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "record/key_script.h"
#include "record/recording.h"

namespace trevlo::replay {

struct ReplayOptions {
    std::vector<ScriptedKey> keys;
    std::optional<std::int64_t> passes;                    // stop after this many polls
    std::optional<std::uint64_t> seed;                     // seed the generator with this
    std::optional<std::vector<float>> randoms;             // or use these numbers in order
    std::string folder;                                    // the run's current folder ("" = stay)
    double clock = 0.0;                                    // seconds since midnight at start-up
    std::map<std::int64_t, std::vector<std::string>> pngs; // poll -> files
    std::string state_file;                                // "" = no trace
    std::optional<Recording> playback; // play this back instead of keys and clock
};

// How a run ended.
enum class ReplayEnd { quick_exit, passes_done, randoms_ran_out, failed };

struct ReplayResult {
    ReplayEnd end = ReplayEnd::failed;
    std::int64_t polls = 0;
    std::string message; // what went wrong, for stderr
};

ReplayResult run_replay(const ReplayOptions& options);

// Reads numbers in [0, 1), one a line; false with error on a bad line.
bool read_random_file(const std::string& path, std::vector<float>& numbers, std::string& error);

} // namespace trevlo::replay
