// Running the real program headless: start-up, menu, screens, games and the quick
// exit, nothing stubbed. The clock is simulated, so every run is repeatable.
#include "tools/replay/replay_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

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
#include "world/running_screen.h"
#include "world/world.h"

namespace trevlo::replay {

namespace {
struct RandomsRanOut {};
struct PassesDone {};
struct PollLimit {};
struct OutputFailed {
    std::string message;
};

// The generator seeded with a number of the replay's choosing instead of the clock.
class SeededRandom : public RandomSource {
  public:
    explicit SeededRandom(std::uint64_t seed) : generator_(seed) {}
    float next() override { return generator_.next_float(); }
    void seed(float) override {}

  private:
    Pcg32 generator_;
};

// Numbers from a file, in order; running out ends the run.
class ListedRandom : public RandomSource {
  public:
    explicit ListedRandom(const std::vector<float>& numbers) : numbers_(numbers) {}
    float next() override {
        if (next_ >= numbers_.size()) throw RandomsRanOut{};
        return numbers_[next_++];
    }
    void seed(float) override {}

  private:
    const std::vector<float>& numbers_;
    std::size_t next_ = 0;
};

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
bool outputs_allowed(const ReplayOptions& options, std::string& message) {
    std::vector<std::string> outputs;
    if (!options.state_file.empty()) outputs.push_back(options.state_file);
    for (const auto& [poll, files] : options.pngs)
        outputs.insert(outputs.end(), files.begin(), files.end());
    for (const std::string& output : outputs) {
        if (const Fault fault = why_not_an_output(output, SETTINGS_FILE_NAME); !fault.empty()) {
            message = "cannot write " + output + ": " + fault + "; nothing was written";
            return false;
        }
    }
    return true;
}

// The numbers files and key scripts the replay reads are small: more is no such file.
constexpr std::size_t LARGEST_INPUT = std::size_t{64} << 20;

} // namespace

bool read_input_file(const std::string& path, std::string& bytes, std::string& error) {
    if (const Fault fault = read_regular_file(path, LARGEST_INPUT, bytes); !fault.empty()) {
        error = "cannot read " + path + ": " + fault;
        return false;
    }
    return true;
}

bool read_random_file(const std::string& path, std::vector<float>& numbers, std::string& error) {
    std::string bytes;
    if (!read_input_file(path, bytes, error)) return false;
    std::istringstream in(bytes);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        char* end = nullptr;
        errno = 0;
        float r = std::strtof(line.c_str(), &end);
        if (end == line.c_str() || *end != '\0' || errno != 0 || !(r >= 0.0f && r < 1.0f)) {
            error = path + ", line " + std::to_string(number) + ": \"" + line +
                    "\" is no number in [0, 1)";
            return false;
        }
        numbers.push_back(r);
    }
    return true;
}

ReplayResult run_replay(const ReplayOptions& options) {
    ReplayResult result;
    if (!options.folder.empty() && ::chdir(options.folder.c_str()) != 0) {
        result.message = "cannot enter " + options.folder + ": " + std::strerror(errno);
        return result;
    }
    if (!outputs_allowed(options, result.message)) {
        result.end = ReplayEnd::refused;
        return result;
    }
    if (options.playback && !prepare_settings_file(*options.playback, result.message))
        return result;
    WritingFile state;
    if (!options.state_file.empty()) {
        if (const Fault fault = state.open(options.state_file, SETTINGS_FILE_NAME);
            !fault.empty()) {
            result.message = "cannot write " + options.state_file + ": " + fault;
            return result;
        }
    }

    HeadlessHost host(options.clock);
    deliver_keys(host, options.keys);
    std::string line;
    host.on_present = [&]([[maybe_unused]] const ScreenBuffer& s, std::int64_t poll) {
        if (options.passes && poll > *options.passes) throw PassesDone{};
        if (poll > options.max_polls) throw PollLimit{};
#ifndef TREVLO_REPLAY_NO_PNG
        auto wanted = options.pngs.find(poll);
        if (wanted != options.pngs.end()) {
            for (const std::string& file : wanted->second) {
                std::string error;
                if (!write_png(s, file, error)) throw OutputFailed{error};
            }
        }
#endif
        if (state.is_open()) {
            line.clear();
            append_state_line(line, poll, running_screen_name());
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

    try {
        run_program();
    } catch (const ProgramEnded&) {
        result.end = ReplayEnd::quick_exit;
    } catch (const PassesDone&) {
        result.end = ReplayEnd::passes_done;
    } catch (const PollLimit&) {
        result.end = ReplayEnd::poll_limit;
        result.message = "the run went on past " + std::to_string(options.max_polls) +
                         " key polls, the limit (--max-polls N changes it); it was stopped";
    } catch (const RandomsRanOut&) {
        result.end = ReplayEnd::randoms_ran_out;
        result.message = "the run needs more random numbers than the file holds (" +
                         std::to_string(options.randoms->size()) + "), at key poll " +
                         std::to_string(host.polls_seen() + 1);
    } catch (const OutputFailed& failed) {
        result.end = ReplayEnd::failed;
        result.message = failed.message;
    } catch (const PlaybackFailed& failed) {
        result.end = ReplayEnd::failed;
        result.message = failed.message;
    }
    result.polls = host.polls_seen();
    playback.reset();
    if (state.is_open()) {
        if (const Fault fault = state.finish(); !fault.empty()) {
            result.end = ReplayEnd::failed;
            result.message = "cannot write " + options.state_file + ": " + fault;
        }
    }
    install_random_source(nullptr);
    install_host(nullptr);
    return result;
}

} // namespace trevlo::replay
