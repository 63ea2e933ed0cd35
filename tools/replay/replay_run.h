// A whole run of the program on the headless host, driven by a key script, with
// PNG pictures and a state trace as asked for.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "record/key_script.h"
#include "record/recording.h"
#include "record/state_trace.h"

namespace trevlo::replay {

// Key polls a run may make before the replay stops it: ten hours at the fastest pace of 60
// pictures a second, more than any real game; a playback whose recording names more, or a
// key script that never quits, ends there instead of running for hours.
constexpr std::int64_t DEFAULT_MAX_POLLS = 2'160'000;

struct ReplayOptions {
    std::vector<record::ScriptedKey> keys;
    std::optional<std::int64_t> passes;                     // stop after this many polls
    std::int64_t max_polls = DEFAULT_MAX_POLLS;             // fail after this many polls
    std::optional<std::uint64_t> seed;                      // seed the generator with this
    std::optional<std::vector<float>> randoms;              // or use these numbers in order
    std::string folder;                                     // the run's current folder ("" = stay)
    double clock = 0.0;                                     // seconds since midnight at start-up
    std::map<std::int64_t, std::vector<std::string>> pngs;  // poll -> files
    std::string state_file;                                 // "" = no trace
    std::int64_t state_limit = record::DEFAULT_STATE_LIMIT; // the trace's bytes at most
    std::optional<record::Recording> playback; // play this back instead of keys and clock
};

enum class ReplayStatus {
    quick_exit,
    passes_done,
    randoms_ran_out,
    failed,
    poll_limit,  // the run went past max_polls
    state_limit, // the state trace would have grown past state_limit
    refused,     // an output would have gone over trevlo3.txt, or is no regular file
};

// How a run ended, the one way a replay ends: thrown where the replay stops the program,
// given back by run_replay.
struct ReplayEnd {
    ReplayStatus status = ReplayStatus::failed;
    std::string message; // what went wrong, for stderr
};

struct ReplayResult {
    ReplayEnd end;
    std::int64_t polls = 0;
};

ReplayResult run_replay(const ReplayOptions& options);

// A key script or a numbers file, whole: a regular file of at most 64 MB, read without
// blocking (a pipe or a device is refused at once); or why not.
Result<std::string> read_input_file(const std::string& path);

// Reads numbers in [0, 1), one a line; a fault that names the first bad line.
Result<std::vector<float>> read_random_file(const std::string& path);

} // namespace trevlo::replay
