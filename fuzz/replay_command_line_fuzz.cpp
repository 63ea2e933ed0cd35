// libFuzzer on the replay's command line, the input split at NUL bytes into the arguments: a
// line is refused with a reason, or every option in it is one of the replay's, each with its
// value; the numbers it took lie in their ranges, the options that exclude each other are not
// both there, and what it read, written as a command line again, reads the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_arguments.h"
#include "tools/replay/replay_command_line.h"

using trevlo::replay::ReplayCommandLine;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "replay_command_line_fuzz: %s\n", what);
    std::abort();
}

// The options of the usage text; all take a value.
const std::set<std::string_view> OPTIONS = {"--keys",   "--passes", "--max-polls",  "--seed",
                                            "--random", "--dir",    "--clock",      "--png",
                                            "--play",   "--state",  "--state-limit"};

// Walks an accepted line in pairs: args[0] is the program name, options stand at odd indexes and
// values at even ones. With "--seed" "5" after the name, i = 1 is checked and i = 3 ends the loop.
// Values are not looked up, so one that looks like an option passes here.
void check_given_as_listed(const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); i += 2) {
        if (!OPTIONS.contains(args[i])) fail("a line with an option the replay does not have");
        if (i + 1 >= args.size()) fail("an option without its value");
    }
}

void check_ranges(const ReplayCommandLine& line) {
    const trevlo::replay::ReplayOptions& o = line.options;
    // Without --passes there is nothing to check; a given 0 is allowed.
    if (o.passes && *o.passes < 0) fail("--passes below 0");
    if (o.max_polls < 1) fail("--max-polls below 1");
    if (o.state_limit < 0) fail("--state-limit below 0");
    // Written as a negated range so that a NaN, for which both comparisons are false, fails too.
    if (!(o.clock >= 0.0 && o.clock < 86400.0)) fail("--clock outside the day");
    for (const auto& [poll, files] : o.pngs) {
        if (poll < 1 || files.empty()) fail("--png at a poll below 1");
        for (const std::string& file : files)
            if (file.empty()) fail("--png without its file");
    }
    if (o.seed && !line.random_files.empty()) fail("both --seed and --random");
    if (!line.play_files.empty() &&
        (o.seed || !line.random_files.empty() || !line.key_files.empty() || line.clock_given ||
         o.folder.empty()))
        fail("--play with what it excludes, or without --dir");
}

// Options come out in one fixed order, whatever order the input had, while repeated files keep the
// order of their lists. That is enough for same(), which compares the parsed values.
std::vector<std::string> written(const ReplayCommandLine& line) {
    const trevlo::replay::ReplayOptions& o = line.options;
    std::vector<std::string> args = {"trevlo3-replay"};
    // Pushes option and value as two separate arguments, so a value may hold spaces without
    // quoting.
    const auto add = [&args](const char* option, const std::string& value) {
        args.push_back(option);
        args.push_back(value);
    };
    for (const std::string& f : line.key_files) add("--keys", f);
    for (const std::string& f : line.random_files) add("--random", f);
    for (const std::string& f : line.play_files) add("--play", f);
    if (o.passes) add("--passes", std::to_string(*o.passes));
    // These two are plain numbers with a value even when the line did not give them, so they are
    // written every time; --passes and --seed are written only when set.
    add("--max-polls", std::to_string(o.max_polls));
    add("--state-limit", std::to_string(o.state_limit));
    if (o.seed) add("--seed", std::to_string(*o.seed));
    if (!o.folder.empty()) add("--dir", o.folder);
    // same() compares clock_given, so a --clock written for a line without one would make the
    // round trip fail.
    if (line.clock_given) {
        char clock[40];
        // Seventeen significant digits bring a double back exactly: 0.1 is written as
        // 0.10000000000000001.
        std::snprintf(clock, sizeof clock, "%.17g", o.clock);
        add("--clock", clock);
    }
    // One poll may have several files, each needing its own option: poll 3 with a.png and b.png
    // gives --png 3:a.png and --png 3:b.png.
    for (const auto& [poll, files] : o.pngs)
        for (const std::string& f : files) add("--png", std::to_string(poll) + ":" + f);
    if (!o.state_file.empty()) add("--state", o.state_file);
    return args;
}

bool same(const ReplayCommandLine& a, const ReplayCommandLine& b) {
    const trevlo::replay::ReplayOptions &x = a.options, &y = b.options;
    return a.key_files == b.key_files && a.random_files == b.random_files &&
           a.play_files == b.play_files && a.clock_given == b.clock_given && x.passes == y.passes &&
           x.max_polls == y.max_polls && x.state_limit == y.state_limit && x.seed == y.seed &&
           x.folder == y.folder && x.clock == y.clock && x.pngs == y.pngs &&
           x.state_file == y.state_file;
}

// argv only points into the strings of args, so args must outlive the call. The closing null is
// not counted: three arguments give a count of 3 and four pointers.
std::optional<ReplayCommandLine> parse(const std::vector<std::string>& args, std::string& error) {
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return trevlo::replay::parse_replay_command_line(static_cast<int>(args.size()), argv.data(),
                                                     error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = arguments_of("trevlo3-replay", data, size);
    std::string error;
    const std::optional<ReplayCommandLine> line = parse(args, error);
    if (!line) {
        if (error.empty()) fail("a refusal without its reason");
        return 0;
    }
    // Help returns before the checks, because its option is not in OPTIONS and written() has no
    // way to write it.
    if (line->show_help) return 0;
    check_given_as_listed(args);
    check_ranges(*line);
    std::string again_error;
    // The temporary from written() lives until this whole statement ends, so the pointers parse()
    // takes from it stay valid during the call.
    const std::optional<ReplayCommandLine> again = parse(written(*line), again_error);
    if (!again || !same(*again, *line)) fail("the options written again read otherwise");
    return 0;
}
