// The soak: the whole program on the headless host for a million key polls of random keys,
// with every value of the game checked against its range after every poll.
//
//   trevlo3_soak [--polls N] [--seed S]
//
// A seeded generator sends every key the game knows (arrows, Enter, Esc, Space, Backspace,
// Tab, letters, digits, F1..F11, the other cursor keys and any byte as a typed character),
// one key every few polls and now and then a burst (soak/keys.h). The checks are a table
// of the ranges of the game's values (soak/ranges.h). Only the last poll brings F12, and
// the program must end there through the quick exit, with the file saved as the state stood.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "hosts/headless/headless_host.h"
#include "picture/screen.h"
#include "picture/text.h"
#include "platform/random.h"
#include "platform/system.h"
#include "shell/main.h"
#include "shell/settings_file.h"
#include "soak/keys.h"
#include "soak/ranges.h"
#include "world/running_screen.h"
#include "world/world.h"

namespace trevlo::soak {

using namespace world;

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// The host: the headless host with the keys made as the run goes and the checks at each poll.

class SoakHost final : public HeadlessHost {
  public:
    SoakHost(double clock, std::uint64_t seed, std::int64_t polls)
        : HeadlessHost(clock), polls_(polls) {
        seed_keys(seed);
        quick_exit_before_poll(polls + 1);
    }

    // The picture of a pass is presented by the poll that closes it: the pass is done.
    void present(const ScreenBuffer& s) override {
        HeadlessHost::present(s);
        check_after_pass(polls_made() + 1);
        if (polls_made() % 100 == 0) check_file_untouched();
    }

    // Only the quick exit writes the file after start-up: until then it stays the very
    // file start-up read, the same inode, size and time.
    void check_file_untouched() {
        struct stat now {};
        ::stat(SETTINGS_FILE_NAME, &now);
        if (!file_seen_) {
            file_ = now;
            file_seen_ = true;
        }
        if (file_touched || (now.st_ino == file_.st_ino && now.st_size == file_.st_size &&
                             now.st_mtim.tv_sec == file_.st_mtim.tv_sec &&
                             now.st_mtim.tv_nsec == file_.st_mtim.tv_nsec))
            return;
        file_touched = true;
        std::fprintf(stderr, "soak: poll %lld: trevlo3.txt was written before the quick exit\n",
                     static_cast<long long>(polls_made()));
    }
    bool file_touched = false;

    void pump_events() override {
        HeadlessHost::pump_events(); // the final F12
        const std::int64_t poll = polls_made();
        if (poll == keyed_poll_ || poll > polls_) return; // only the poll's own pump
        keyed_poll_ = poll;
        keys_before_poll(poll);
    }

  private:
    struct stat file_ {};
    bool file_seen_ = false;
    std::int64_t polls_;
    std::int64_t keyed_poll_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The run.

std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file as the quick exit must have saved it from the state it ended with.
std::string expected_save() {
    std::string out;
    for (int i = 1; i <= S.size; ++i)
        out += std::string(S[i].N.view()) + "\r\n" + std::to_string(S[i].S) + "\r\n";
    out += std::to_string(CHEAT) + "," + std::to_string(QON) + "," + std::to_string(SHAKEON) + "," +
           std::to_string(SLOW) + "," + std::to_string(WINDOWON) + "\r\n";
    return out;
}

// The run starts in cheat mode: the options screen turns it off and on again.
void write_starting_file() {
    std::ofstream out(SETTINGS_FILE_NAME, std::ios::binary);
    for (int score = 31; score >= 16; --score) out << "'Qorvu!!!\r\n" << score << "\r\n";
    out << "-1,-1,-1,2000,-1\r\n";
}

struct Options {
    std::int64_t polls = 1'000'000;
    std::uint64_t seed = 1;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        char* end = nullptr;
        const long long value = std::strtoll(argv[i + 1], &end, 10);
        if (*end != '\0' || value < 1) return false;
        if (name == "--polls")
            options.polls = value;
        else if (name == "--seed")
            options.seed = static_cast<std::uint64_t>(value);
        else
            return false;
    }
    return argc % 2 == 1;
}

// A soak that no longer gets into the game's far corners tests less than it says.
int missing_coverage(const Coverage& c, std::int64_t polls) {
    int missing = 0;
    auto need = [&](bool reached, const char* what) {
        if (reached) return;
        std::fprintf(stderr, "soak: the run never reached %s\n", what);
        ++missing;
    };
    need(c.games >= polls / 20000, "one game per 20000 polls");
    need(c.cheat_games > 0 && c.cheat_games < c.games, "games both in and out of cheat mode");
    need(c.lives_out > 0, "a game that ran out of lives");
    need(c.snow_games > 0, "the snow of the city's second half");
    need(c.entries > 0, "the high-score entry");
    need(c.options > 0 && c.help > 0 && c.high_scores > 0, "every screen of the menu");
    need(c.slow_at_zero && c.slow_at_top, "both ends of the game speed");
    if (polls >= 1'000'000) need(c.city_ends > 0, "the end of the city");
    return missing;
}

int run(const Options& options) {
    char folder_name[] = "/tmp/trevlo3-soak-XXXXXX";
    if (::mkdtemp(folder_name) == nullptr || ::chdir(folder_name) != 0) {
        std::perror("soak: a folder of its own");
        return 2;
    }
    write_starting_file();
    // Ten minutes before midnight: the clock falls back to 0 early in the run.
    const double clock =
        std::fmod(86400.0 - 600.0 + 37.0 * static_cast<double>(options.seed), 86400.0);
    SoakHost host(clock, options.seed, options.polls);
    install_host(&host);
    install_random_source(nullptr);

    const auto start = std::chrono::steady_clock::now();
    bool ended = false;
    try {
        run_program();
    } catch (const ProgramEnded&) {
        ended = true;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    install_host(nullptr);

    int failures = 0;
    if (!ended || host.polls_seen() != options.polls + 1) {
        std::fprintf(stderr, "soak: the program ended at poll %lld, not at the final F12 (%lld)\n",
                     static_cast<long long>(host.polls_seen()),
                     static_cast<long long>(options.polls + 1));
        ++failures;
    }
    failures += host.file_touched;
    if (read_file(SETTINGS_FILE_NAME) != expected_save()) {
        std::fprintf(stderr, "soak: the quick exit did not save the state it ended with\n");
        ++failures;
    }
    failures += broken_rules();
    const Coverage& c = coverage();
    const KeyCounts keys = key_counts();
    failures += missing_coverage(c, options.polls);

    std::printf("soak: %lld polls in %.1f s (seed %llu): %d games (%d in cheat mode), %d in the "
                "snow, %d to the city's end (furthest %d), %d out of lives; %d entries, %d "
                "options, %d help, %d high-score screens; %lld keys (%lld held back from the "
                "menu's Quit, %lld past a full type-ahead)\n",
                static_cast<long long>(options.polls), seconds,
                static_cast<unsigned long long>(options.seed), c.games, c.cheat_games, c.snow_games,
                c.city_ends, c.furthest, c.lives_out, c.entries, c.options, c.help, c.high_scores,
                static_cast<long long>(keys.sent), static_cast<long long>(keys.held_back),
                static_cast<long long>(keys.overflowed));
    std::printf("soak: %d rules broken (%lld times)\n", broken_rules(),
                static_cast<long long>(breaks()));

    std::error_code ignored;
    if (failures == 0)
        fs::remove_all(folder_name, ignored);
    else
        std::fprintf(stderr, "soak: the run's folder is kept: %s\n", folder_name);
    std::printf("soak: %d passed, %d failed\n", failures == 0 ? 1 : 0, failures == 0 ? 0 : 1);
    return failures == 0 ? 0 : 1;
}

} // namespace
} // namespace trevlo::soak

int main(int argc, char** argv) {
    trevlo::soak::Options options;
    if (!trevlo::soak::parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: trevlo3_soak [--polls N] [--seed S]\n");
        return 2;
    }
    return trevlo::soak::run(options);
}
