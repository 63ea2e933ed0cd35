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
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/file_keeping.h"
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

template <class Number> bool parse_number(std::string_view s, Number& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Every option but --help takes a value.
bool is_option(std::string_view arg) {
    for (std::string_view option : {"--keys", "--passes", "--max-polls", "--seed", "--random",
                                    "--dir", "--clock", "--play", "--state", "--state-limit"})
        if (arg == option) return true;
#ifndef TREVLO_REPLAY_NO_PNG
    if (arg == "--png") return true;
#endif
    return false;
}

bool parse_clock(const char* s, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end != s && *end == '\0' && out >= 0.0 && out < 86400.0;
}

} // namespace

int main(int argc, char** argv) {
    // As the game does: a save beyond `ulimit -f` fails and says so.
    trevlo::ignore_file_size_signal();
    ReplayOptions options;
    bool clock_given = false, keys_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        // An unknown option is named as one wherever it stands, the last argument too.
        if (!is_option(arg)) return usage_error("unknown option " + std::string(arg));
        if (i + 1 >= argc) return usage_error(std::string(arg) + " needs a value");
        const char* value = argv[++i];
        if (arg == "--keys") {
            keys_given = true;
            const Result<std::string> bytes = trevlo::replay::read_input_file(value);
            if (!bytes.ok()) return refuse(bytes.fault().words());
            std::istringstream in(bytes.value());
            if (const Fault fault = trevlo::record::parse_key_script(in, options.keys))
                return refuse(std::string(value) + ", " + fault.words());
        } else if (arg == "--passes") {
            std::int64_t n = 0;
            if (!parse_number(value, n) || n < 0)
                return usage_error("--passes takes a whole number");
            options.passes = n;
        } else if (arg == "--max-polls") {
            std::int64_t n = 0;
            if (!parse_number(value, n) || n < 1)
                return usage_error("--max-polls takes a whole number from 1");
            options.max_polls = n;
        } else if (arg == "--state-limit") {
            std::int64_t n = 0;
            if (!parse_number(value, n) || n < 0)
                return usage_error("--state-limit takes a whole number of bytes");
            options.state_limit = n;
        } else if (arg == "--seed") {
            std::uint64_t n = 0;
            if (!parse_number(value, n)) return usage_error("--seed takes a whole number");
            options.seed = n;
        } else if (arg == "--random") {
            Result<std::vector<float>> numbers = trevlo::replay::read_random_file(value);
            if (!numbers.ok()) return refuse(numbers.fault().words());
            options.randoms = std::move(numbers.value());
        } else if (arg == "--dir") {
            options.folder = value;
        } else if (arg == "--clock") {
            clock_given = true;
            if (!parse_clock(value, options.clock))
                return usage_error("--clock takes seconds since midnight, 0 up to 86400");
#ifndef TREVLO_REPLAY_NO_PNG
        } else if (arg == "--png") {
            std::string_view v = value;
            std::size_t colon = v.find(':');
            std::int64_t poll = 0;
            if (colon == std::string_view::npos || !parse_number(v.substr(0, colon), poll) ||
                poll < 1 || colon + 1 == v.size())
                return usage_error("--png takes PASS:FILE");
            options.pngs[poll].emplace_back(v.substr(colon + 1));
#endif
        } else if (arg == "--play") {
            Recording recording;
            if (const Fault fault = trevlo::record::read_recording(value, recording))
                return refuse(fault.words());
            options.playback = std::move(recording);
        } else {
            options.state_file = value; // --state, the last of the options
        }
    }
    if (options.seed && options.randoms)
        return usage_error("--seed and --random exclude each other");
    if (options.playback && (options.seed || options.randoms || keys_given || clock_given))
        return usage_error("--play takes its keys, clock and seed from the recording: it excludes "
                           "--keys, --seed, --random and --clock");
    // The recorded trevlo3.txt goes into the run's folder: never over one by chance.
    if (options.playback && options.folder.empty())
        return usage_error("--play needs --dir DIR, where the recorded trevlo3.txt is written");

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
