// Running the real program headless: start-up, menu, screens, games and the quick
// exit, nothing stubbed. The clock is simulated, so every run is repeatable.
#include "tools/replay/replay_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/headless/headless_host.h"
#include "picture/screen.h"
#include "picture/text.h"
#include "platform/file_keeping.h"
#include "platform/random.h"
#include "platform/system.h"
#include "shell/main.h"
#include "shell/settings_file.h"
#ifndef TREVLO_REPLAY_NO_PNG
#include "tools/replay/png_writer.h"
#endif
#include "record/recording_hosts.h"
#include "record/state_trace.h"
#include "tools/replay/random_numbers.h"
#include "world/running_screen.h"
#include "world/world.h"

namespace trevlo::replay {

using record::PlaybackFailed;
using record::PlaybackHost;
using record::ScriptedKey;

namespace {

// The generator seeded with a number of the replay's choosing instead of the clock.
class SeededRandom : public RandomSource {
  public:
    explicit SeededRandom(std::uint64_t seed) : generator_(seed) {}
    float next() override { return generator_.next_float(); }
    // Ignored, so the program's own seeding can't replace the seed the replay chose.
    void seed(float) override {}

  private:
    Pcg32 generator_;
};

// Numbers from a file, in order; running out ends the run.
class ListedRandom : public RandomSource {
  public:
    explicit ListedRandom(const std::vector<float>& numbers) : numbers_(numbers) {}
    float next() override {
        if (next_ >= numbers_.size())
            throw ReplayEnd{ReplayStatus::randoms_ran_out,
                            "the run needs more random numbers than the file holds (" +
                                std::to_string(numbers_.size()) + "), at key poll " +
                                std::to_string(polls_made() + 1)};
        return numbers_[next_++];
    }
    void seed(float) override {}

  private:
    const std::vector<float>& numbers_;
    std::size_t next_ = 0;
};

// Schedules the whole script by poll number, so it must be done before the program starts.
void deliver_keys(HeadlessHost& host, const std::vector<ScriptedKey>& keys) {
    for (const ScriptedKey& k : keys) {
        if (k.kind == ScriptedKey::Kind::quick_exit)
            host.quick_exit_before_poll(k.poll);
        else
            host.key_before_poll(k.poll, k.key);
    }
}

// Every file the run will write, checked before anything is: none may be trevlo3.txt (by any
// name), and each must be a regular file or not there yet.
Fault outputs_allowed(const ReplayOptions& options) {
    std::vector<std::string> outputs;
    if (!options.state_file.empty()) outputs.push_back(options.state_file);
    for (const auto& [poll, files] : options.pngs)
        outputs.insert(outputs.end(), files.begin(), files.end());
    for (const std::string& output : outputs) {
        if (const Fault fault = why_not_an_output(output, SETTINGS_FILE_NAME))
            return fault.told_as("cannot write " + output + ": " + fault.words() +
                                 "; nothing was written");
    }
    return {};
}

// The numbers files and key scripts the replay reads are small: more is no such file.
constexpr std::size_t LARGEST_INPUT = std::size_t{64} << 20;

} // namespace

Result<std::string> read_input_file(const std::string& path) {
    std::string bytes;
    if (const Fault fault = read_regular_file(path, LARGEST_INPUT, bytes))
        return fault.told_as("cannot read " + path + ": " + fault.words());
    return bytes;
}

Result<std::vector<float>> read_random_file(const std::string& path) {
    const Result<std::string> bytes = read_input_file(path);
    if (!bytes.ok()) return bytes.fault();
    return parse_random_numbers(bytes.value(), path);
}

namespace {
// The run's files, before the program starts: the current folder entered, the outputs
// checked, the recorded trevlo3.txt put in place, the state trace opened. The end of a run
// that cannot start.
std::optional<ReplayEnd> prepare_run(const ReplayOptions& options, WritingFile& state) {
    if (!options.folder.empty() && ::chdir(options.folder.c_str()) != 0)
        return ReplayEnd{ReplayStatus::failed,
                         "cannot enter " + options.folder + ": " + std::strerror(errno)};
    if (const Fault fault = outputs_allowed(options))
        return ReplayEnd{ReplayStatus::refused, fault.words()};
    if (options.playback)
        if (const Fault fault = record::prepare_settings_file(*options.playback))
            return ReplayEnd{ReplayStatus::failed, fault.words()};
    if (!options.state_file.empty())
        if (const Fault fault = state.open(options.state_file, SETTINGS_FILE_NAME))
            return ReplayEnd{ReplayStatus::failed,
                             "cannot write " + options.state_file + ": " + fault.words()};
    return std::nullopt;
}
} // namespace

ReplayResult run_replay(const ReplayOptions& options) {
    ReplayResult result;
    WritingFile state;
    if (std::optional<ReplayEnd> cannot_start = prepare_run(options, state)) {
        result.end = std::move(*cannot_start);
        return result;
    }

    HeadlessHost host(options.clock);
    deliver_keys(host, options.keys);
    std::string line;
    std::int64_t state_bytes = 0;
    host.on_present = [&]([[maybe_unused]] const ScreenBuffer& s, std::int64_t poll) {
        if (options.passes && poll > *options.passes)
            throw ReplayEnd{ReplayStatus::passes_done, ""};
        if (poll > options.max_polls)
            throw ReplayEnd{ReplayStatus::poll_limit,
                            "the run went on past " + std::to_string(options.max_polls) +
                                " key polls, the limit (--max-polls N changes it); it was stopped"};
#ifndef TREVLO_REPLAY_NO_PNG
        auto wanted = options.pngs.find(poll);
        if (wanted != options.pngs.end()) {
            for (const std::string& file : wanted->second) {
                if (const Fault fault = write_png(s, file))
                    throw ReplayEnd{ReplayStatus::failed, fault.words()};
            }
        }
#endif
        if (state.is_open()) {
            line.clear();
            record::append_state_line(line, poll, running_screen_name());
            // The trace holds whole lines only, never more than its limit.
            if (state_bytes + static_cast<std::int64_t>(line.size()) > options.state_limit)
                throw ReplayEnd{ReplayStatus::state_limit,
                                record::state_limit_words(options.state_file, options.state_limit)};
            state_bytes += static_cast<std::int64_t>(line.size());
            state.write(line);
        }
    };
    // A playback: the recording's keys and clock readings; its first reading seeds
    // the generator as a live run's does.
    std::optional<PlaybackHost> playback;
    if (options.playback) {
        playback.emplace(host, *options.playback, false);
        install_host(&*playback);
    } else {
        install_host(&host);
    }

    std::optional<SeededRandom> seeded;
    std::optional<ListedRandom> listed;
    if (options.randoms) {
        listed.emplace(*options.randoms);
        install_random_source(&*listed);
    } else if (options.seed) {
        seeded.emplace(*options.seed);
        install_random_source(&*seeded);
    } else {
        install_random_source(nullptr);
    }

    // The program ends by its quick exit, or the replay ends it; a playback the program does
    // not follow ends it too.
    try {
        run_program();
    } catch (const ProgramEnded&) {
        result.end = {ReplayStatus::quick_exit, ""};
    } catch (ReplayEnd& end) {
        result.end = std::move(end);
    } catch (const PlaybackFailed& failed) {
        result.end = {ReplayStatus::failed, failed.message};
    }
    result.polls = host.polls_seen();
    playback.reset();
    if (state.is_open()) {
        if (const Fault fault = state.finish())
            result.end = {ReplayStatus::failed,
                          "cannot write " + options.state_file + ": " + fault.words()};
    }
    install_random_source(nullptr);
    install_host(nullptr);
    return result;
}

} // namespace trevlo::replay
