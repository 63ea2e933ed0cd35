// Reading the replay's options: every option but --help takes a value.
#include "tools/replay/replay_command_line.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace trevlo::replay {

namespace {

// The whole of `s` must be the number: for "12x" from_chars stops at the x, so `end` falls short
// and the answer is false. Empty text, a leading blank or plus sign, and a number too large for
// `Number` fail too, as does a minus sign when `Number` is unsigned (--seed -1).
template <class Number> bool parse_number(std::string_view s, Number& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Keep this list in step with the branches of apply: its last branch takes whatever is left as
// --state, so a name added only here would have its value stored as the state file.
bool is_option(std::string_view arg) {
    for (std::string_view option : {"--keys", "--passes", "--max-polls", "--seed", "--random",
                                    "--dir", "--clock", "--play", "--state", "--state-limit"})
        if (arg == option) return true;
#ifndef TREVLO_REPLAY_NO_PNG
    if (arg == "--png") return true;
#endif
    return false;
}

// The range is half open: 86399.5 reads, 86400 does not. strtod also accepts "nan", which fails
// both comparisons. `out` is written even when the answer is false.
bool parse_clock(const char* s, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end != s && *end == '\0' && out >= 0.0 && out < 86400.0;
}

// One option and its value into `line`; the usage error, or "" when it reads.
std::string apply(std::string_view arg, const char* value, ReplayCommandLine& line) {
    ReplayOptions& options = line.options;
    if (arg == "--keys") {
        // File options gather in lists when repeated; for a single value such as --passes the last
        // one given stands.
        line.key_files.emplace_back(value);
    } else if (arg == "--passes") {
        std::int64_t n = 0;
        if (!parse_number(value, n) || n < 0) return "--passes takes a whole number";
        options.passes = n;
    } else if (arg == "--max-polls") {
        std::int64_t n = 0;
        if (!parse_number(value, n) || n < 1) return "--max-polls takes a whole number from 1";
        options.max_polls = n;
    } else if (arg == "--state-limit") {
        std::int64_t n = 0;
        if (!parse_number(value, n) || n < 0) return "--state-limit takes a whole number of bytes";
        options.state_limit = n;
    } else if (arg == "--seed") {
        std::uint64_t n = 0;
        if (!parse_number(value, n)) return "--seed takes a whole number";
        options.seed = n;
    } else if (arg == "--random") {
        line.random_files.emplace_back(value);
    } else if (arg == "--dir") {
        options.folder = value;
    } else if (arg == "--clock") {
        line.clock_given = true;
        if (!parse_clock(value, options.clock))
            return "--clock takes seconds since midnight, 0 up to 86400";
#ifndef TREVLO_REPLAY_NO_PNG
    } else if (arg == "--png") {
        std::string_view v = value;
        // Only the first colon splits, so a path may hold more of them: "12:C:/a.png" is poll 12
        // and file "C:/a.png". "12:" is refused for its empty file name.
        std::size_t colon = v.find(':');
        std::int64_t poll = 0;
        if (colon == std::string_view::npos || !parse_number(v.substr(0, colon), poll) ||
            poll < 1 || colon + 1 == v.size())
            return "--png takes PASS:FILE";
        // Repeating a poll adds another file for the same picture instead of replacing the first.
        options.pngs[poll].emplace_back(v.substr(colon + 1));
#endif
    } else if (arg == "--play") {
        line.play_files.emplace_back(value);
    } else {
        options.state_file = value; // --state, the last of the options
    }
    return "";
}

// Options that exclude each other, or a playback without its folder: the usage error.
std::string excluded(const ReplayCommandLine& line) {
    // A seed of 0 counts as given, since the optional is asked and not its value. The clock needs
    // its own flag because its default, 0, is also a valid reading.
    const bool seeded = line.options.seed.has_value(), listed = !line.random_files.empty();
    if (seeded && listed) return "--seed and --random exclude each other";
    if (!line.play_files.empty() &&
        (seeded || listed || !line.key_files.empty() || line.clock_given))
        return "--play takes its keys, clock and seed from the recording: it excludes "
               "--keys, --seed, --random and --clock";
    // The recorded trevlo3.txt goes into the run's folder: never over one by chance.
    if (!line.play_files.empty() && line.options.folder.empty())
        return "--play needs --dir DIR, where the recorded trevlo3.txt is written";
    return "";
}

} // namespace

std::optional<ReplayCommandLine> parse_replay_command_line(int argc, const char* const* argv,
                                                           std::string& error) {
    ReplayCommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            // Help wins at once: later arguments go unread and exclusions unchecked.
            line.show_help = true;
            return line;
        }
        // An unknown option is named as one wherever it stands, the last argument too.
        if (!is_option(arg)) {
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            error = std::string(arg) + " needs a value";
            return std::nullopt;
        }
        // The next argument is the value whatever it looks like: "--keys --seed" names a key
        // script called "--seed".
        error = apply(arg, argv[++i], line);
        if (!error.empty()) return std::nullopt;
    }
    // Checked only after the last argument, so the order of the options does not matter.
    error = excluded(line);
    if (!error.empty()) return std::nullopt;
    return line;
}

} // namespace trevlo::replay
