// trevlo3-replay: runs the whole program headless from a key script and writes
// pictures and a state trace. The same arguments give the same bytes every time.
//
//   trevlo3-replay [--keys FILE] [--passes N] [--seed N | --random FILE] [--dir DIR]
//                  [--clock S] [--png PASS:FILE]... [--state FILE] [--state-limit BYTES]
//                  [--max-polls N]
//   trevlo3-replay --play FILE --dir DIR [--passes N] [--png PASS:FILE]... [--state FILE]
//                  [--state-limit BYTES] [--max-polls N]
//
// Status: 0 the run ended (or --passes was reached), 1 it failed (an output could not be
// written, a recording the game does not follow), 2 a usage error or a refusal, 3 the numbers
// of --random ran out, 4 the run went past --max-polls or its trace would have grown past
// --state-limit.
//
// Built with TREVLO_REPLAY_NO_PNG (the WebAssembly replay, which has no libpng) it
// writes no pictures and takes no --png.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/file_keeping.h"
#include "tools/replay/replay_command_line.h"
#include "tools/replay/replay_run.h"

namespace {

using trevlo::Fault;
using trevlo::Result;
using trevlo::record::Recording;
using trevlo::replay::ReplayOptions;
using trevlo::replay::ReplayStatus;

constexpr const char* USAGE =
    "usage: trevlo3-replay [--keys FILE] [--passes N] [--seed N | --random FILE] [--dir DIR]\n"
    "                      [--clock S] [--png PASS:FILE]... [--state FILE]\n"
    "                      [--state-limit BYTES] [--max-polls N]\n"
    "       trevlo3-replay --play FILE --dir DIR [--passes N] [--png PASS:FILE]... [--state FILE]\n"
    "                      [--state-limit BYTES] [--max-polls N]\n"
    "  --play FILE     play back a run recorded by trevlo3 --record FILE: its settings file\n"
    "                  (written into the run's folder), keys and clock readings\n"
    "  --keys FILE     one key a line as \"PASS KEY\", arriving just before key poll PASS;\n"
    "                  KEY is Up Down Left Right Enter Esc Space Backspace Tab Home End\n"
    "                  PgUp PgDn Ins Del F1..F12 Close Ctrl+A..Ctrl+Z or one character\n"
    "  --passes N      stop after N key polls if the program has not ended\n"
    "  --seed N        seed the random generator with N instead of the clock\n"
    "  --random FILE   use these numbers in [0, 1), one a line, instead of the generator\n"
    "  --dir DIR       the run's current folder, where trevlo3.txt is read and written\n"
    "  --clock S       the clock's seconds since midnight at start-up (default 0)\n"
#ifndef TREVLO_REPLAY_NO_PNG
    "  --png PASS:FILE the screen at that key poll as a 640x480 PNG (repeatable)\n"
#endif
    "  --state FILE    the game state as one JSON object per key poll\n"
    "  --state-limit BYTES\n"
    "                  stop with status 4 before the state trace grows past BYTES\n"
    "                  (default 1073741824, 1 GiB); the trace holds whole lines\n"
    "  --max-polls N   stop with status 4 after N key polls (default 2160000: ten\n"
    "                  hours at the fastest pace)\n";

int usage_error(const std::string& what) {
    std::fprintf(stderr, "trevlo3-replay: %s\n%s", what.c_str(), USAGE);
    return 2;
}

// A file that cannot be used, or an output aimed at the table: one line, no usage.
int refuse(const std::string& why) {
    std::fprintf(stderr, "trevlo3-replay: %s\n", why.c_str());
    return 2;
}

// The files the line names, read in turn into its options; or the refusal of one.
std::optional<int> read_files(trevlo::replay::ReplayCommandLine& line) {
    ReplayOptions& options = line.options;
    for (const std::string& file : line.key_files) {
        const Result<std::string> bytes = trevlo::replay::read_input_file(file);
        if (!bytes.ok()) return refuse(bytes.fault().words());
        std::istringstream in(bytes.value());
        if (const Fault fault = trevlo::record::parse_key_script(in, options.keys))
            return refuse(file + ", " + fault.words());
    }
    for (const std::string& file : line.random_files) {
        Result<std::vector<float>> numbers = trevlo::replay::read_random_file(file);
        if (!numbers.ok()) return refuse(numbers.fault().words());
        options.randoms = std::move(numbers.value());
    }
    for (const std::string& file : line.play_files) {
        Recording recording;
        if (const Fault fault = trevlo::record::read_recording(file, recording))
            return refuse(fault.words());
        options.playback = std::move(recording);
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    // As the game does: a save beyond `ulimit -f` fails and says so.
    trevlo::ignore_file_size_signal();
    std::string error;
    std::optional<trevlo::replay::ReplayCommandLine> line =
        trevlo::replay::parse_replay_command_line(argc, argv, error);
    if (!line) return usage_error(error);
    if (line->show_help) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (const std::optional<int> refused = read_files(*line)) return *refused;
    const ReplayOptions& options = line->options;

    const trevlo::replay::ReplayEnd end = trevlo::replay::run_replay(options).end;
    switch (end.status) {
    case ReplayStatus::quick_exit:
    case ReplayStatus::passes_done:
        return 0;
    case ReplayStatus::randoms_ran_out:
        std::fprintf(stderr, "trevlo3-replay: %s\n", end.message.c_str());
        return 3;
    case ReplayStatus::poll_limit:
    case ReplayStatus::state_limit:
        std::fprintf(stderr, "trevlo3-replay: %s\n", end.message.c_str());
        return 4;
    case ReplayStatus::refused:
        return refuse(end.message);
    case ReplayStatus::failed:
        break;
    }
    std::fprintf(stderr, "trevlo3-replay: %s\n", end.message.c_str());
    return 1;
}
