// The replay's command line, read without touching a file: what it names to read (key
// scripts, numbers, a recording) is read afterwards, in the order given.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/replay/replay_run.h"

namespace trevlo::replay {

struct ReplayCommandLine {
    bool show_help = false;
    // Everything but what the files below hold.
    ReplayOptions options;
    std::vector<std::string> key_files;    // --keys: each script's keys follow the last one's
    std::vector<std::string> random_files; // --random: the last one's numbers are used
    std::vector<std::string> play_files;   // --play: the last one is played back
    bool clock_given = false;
};

// The options in argv[1..argc-1]; or nothing, with the usage error in `error`, for an
// argument that is no option, a value that does not read, or options that exclude each other.
std::optional<ReplayCommandLine> parse_replay_command_line(int argc, const char* const* argv,
                                                           std::string& error);

} // namespace trevlo::replay
