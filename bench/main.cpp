// The benchmarks' main: an ordinary Google Benchmark run, or with --check-targets
// only the benchmarks that have a speed target, several times over, and a failing
// exit status when the median of one of them misses its target.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "shell/program_run.h"

namespace {

// A limit on the median CPU time in microseconds, or, with a counter, on the median
// of that counter.
struct Target {
    const char* benchmark;
    double limit;
    const char* what;
    const char* counter = nullptr;
};

constexpr double FRAME_US = 1e6 / 60.0;
// A shape of the game against the cost of storing its pixels from a list: the shape
// and its floor are timed in alternate batches, so a loaded machine slows both alike
// and the ratio holds.
constexpr double TIMES_FLOOR = 3.0;
// The rotors are thirteen lines of five to fifteen pixels, and each line marks the rows it
// covers for presenting (two stores), which the floor does once for the whole shape: the
// one shape whose own count of calls sets its cost, measured at 2.93 to 3.12 times.
constexpr double ROTORS_TIMES_FLOOR = 3.5;
#define TREVLO_SHAPE(name) "BM_ShapeAgainstFloor/" name
const Target TARGETS[] = {
    {"BM_BusyFramePass", FRAME_US / 100.0,
     "one game pass (MAKELEVEL + CALCANDDISPLAY) in the busy scene: 1% of a 1/60 s frame"},
    {"BM_IndicesToArgb", 500.0, "presenting one frame: colour indices to ARGB pixels"},
    {TREVLO_SHAPE("ball_face"), TIMES_FLOOR, "the ball's face", "x_floor"},
    {TREVLO_SHAPE("searchlight_beam"), TIMES_FLOOR, "a searchlight's beam", "x_floor"},
    {TREVLO_SHAPE("building_outline"), TIMES_FLOOR, "a building's outline", "x_floor"},
    {TREVLO_SHAPE("lit_window"), TIMES_FLOOR, "a lit window", "x_floor"},
    {TREVLO_SHAPE("token"), TIMES_FLOOR, "a point token", "x_floor"},
    {TREVLO_SHAPE("lamp"), TIMES_FLOOR, "a rescue lamp", "x_floor"},
    {TREVLO_SHAPE("text_row"), TIMES_FLOOR, "a row of text", "x_floor"},
    {TREVLO_SHAPE("rain_streak"), TIMES_FLOOR, "a rain streak", "x_floor"},
    {TREVLO_SHAPE("short_line_9px"), TIMES_FLOOR, "a slanted line of 9 pixels", "x_floor"},
    {TREVLO_SHAPE("snow_flake"), TIMES_FLOOR, "a snow flake", "x_floor"},
    {TREVLO_SHAPE("ring_fragment"), TIMES_FLOOR, "a ring's fragment", "x_floor"},
    {TREVLO_SHAPE("helicopter_nose"), TIMES_FLOOR, "a helicopter's nose", "x_floor"},
    {TREVLO_SHAPE("helicopter_rotors"), ROTORS_TIMES_FLOOR, "a helicopter's rotors", "x_floor"},
};

#undef TREVLO_SHAPE

// The median of several runs: one run slowed by a busy machine does not fail the
// check, a real slow-down does. CPU time, not wall time, so that waiting for a core
// on a loaded machine is not counted as our work.
constexpr const char* REPETITIONS = "--benchmark_repetitions=9";
// A second attempt when the first misses: a slow-down that lasts is missed twice.
constexpr int ATTEMPTS = 2;

struct Median {
    double cpu_us = 0, real_us = 0;
    std::map<std::string, double> counters;
};

class MedianCollector : public benchmark::ConsoleReporter {
  public:
    explicit MedianCollector(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.error_occurred) errors_[name] = run.error_message;
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            const double to_us = 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            Median& m = medians_[name];
            m.cpu_us = run.GetAdjustedCPUTime() * to_us;
            m.real_us = run.GetAdjustedRealTime() * to_us;
            for (const auto& [counter, value] : run.counters) m.counters[counter] = value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, Median> medians_;
    std::map<std::string, std::string> errors_;
};

std::string filter_of_targets() {
    std::string filter = "--benchmark_filter=^(";
    auto add = [&filter](const char* name) {
        if (filter.back() != '(') filter += '|';
        filter += name;
    };
    for (const Target& t : TARGETS) add(t.benchmark);
    return filter + ")$";
}

// The median of the target's measure: CPU time, or its counter.
bool measure_of(const Target& t, const Median& m, double& value) {
    if (t.counter == nullptr) {
        value = m.cpu_us;
        return true;
    }
    const auto c = m.counters.find(t.counter);
    if (c == m.counters.end()) return false;
    value = c->second;
    return true;
}

// Prints each target with its median; false if one was missed or did not run.
bool targets_met(const MedianCollector& results) {
    bool met = true;
    std::printf("\nSpeed targets (median CPU time of the repetitions):\n");
    for (const Target& t : TARGETS) {
        const auto error = results.errors_.find(t.benchmark);
        const auto median = results.medians_.find(t.benchmark);
        if (error != results.errors_.end() || median == results.medians_.end()) {
            std::printf("*** TARGET NOT MEASURED: %s (%s): %s\n", t.benchmark, t.what,
                        error != results.errors_.end() ? error->second.c_str() : "no result");
            met = false;
            continue;
        }
        const Median& m = median->second;
        double value = 0;
        if (!measure_of(t, m, value)) {
            std::printf("*** TARGET NOT MEASURED: %s (%s): no counter %s\n", t.benchmark, t.what,
                        t.counter);
            met = false;
            continue;
        }
        const bool ok = value < t.limit;
        if (t.counter == nullptr)
            std::printf("%s %-18s %9.1f us (wall %.1f us), target below %.1f us: %s\n",
                        ok ? "   ok" : "*** TARGET MISSED:", t.benchmark, m.cpu_us, m.real_us,
                        t.limit, t.what);
        else
            std::printf("%s %-40s %s %.2f, target below %.1f: %s\n",
                        ok ? "   ok" : "*** TARGET MISSED:", t.benchmark, t.counter, value, t.limit,
                        t.what);
        met = met && ok;
    }
    return met;
}

// Colours as the library's own console output has them: --benchmark_color=true,
// false or auto, auto (the default) meaning only on a terminal.
benchmark::ConsoleReporter::OutputOptions console_options(const std::vector<char*>& args) {
    std::string_view colour = "auto";
    constexpr std::string_view flag = "--benchmark_color=";
    for (const char* arg : args)
        if (std::string_view(arg).substr(0, flag.size()) == flag) colour = arg + flag.size();
    const bool on =
        colour == "auto" ? isatty(STDOUT_FILENO) != 0 : colour == "true" || colour == "yes";
    return on ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None;
}

} // namespace

int main(int argc, char** argv) {
    // The benchmarks call the game's routines as a run of the program does.
    trevlo::ProgramRun run;
    bool check = false;
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check-targets") == 0)
            check = true;
        else
            args.push_back(argv[i]);
    }
    // Before the caller's own flags, which may override them (a shorter time).
    std::vector<std::string> check_flags{filter_of_targets(), REPETITIONS,
                                         "--benchmark_report_aggregates_only=true"};
    if (check) args.insert(args.begin() + 1, check_flags.size(), nullptr);
    for (std::size_t i = 0; check && i < check_flags.size(); ++i)
        args[1 + i] = check_flags[i].data();
    // Read before Initialize takes the library's flags out of the list.
    const benchmark::ConsoleReporter::OutputOptions options = console_options(args);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    bool passed = false;
    for (int attempt = 1; attempt <= (check ? ATTEMPTS : 1) && !passed; ++attempt) {
        if (attempt > 1)
            std::printf("\nA target was missed: measuring once more, since a machine busy "
                        "with other work can slow one attempt.\n");
        MedianCollector results(options);
        benchmark::RunSpecifiedBenchmarks(&results);
        passed = check ? targets_met(results) : results.errors_.empty();
    }
    benchmark::Shutdown();
    return passed ? 0 : 1;
}
