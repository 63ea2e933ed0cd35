// What the reading and the writing of "trevlo3.txt" share: the defaults, and what the quick
// exit may do with the file, which the load decides.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_keeping.h"
#include "world/world.h"

namespace trevlo::settings {

constexpr std::string_view DEFAULT_NAME = "'Qorvu!!!";
constexpr int16 default_score(int entry) {
    return static_cast<int16>(32 - entry);
}

// The five numbers of line 33, in the order the file keeps them.
struct Settings {
    int16 cheat;
    int16 qon;
    int16 shakeon;
    int32 slow;
    int16 windowon;
    bool operator==(const Settings&) const = default;
};
// Cheat mode off, particles on, camera shake on, one frame delay step, lit windows on.
constexpr Settings DEFAULT_SETTINGS{0, -1, -1, 2000, -1};

// The speed keys (left and right on the options screen, up and down in a game) step SLOW by
// SLOW_STEP, down only while it is above 0 and up only while it is below SLOWEST. The test
// comes before the step, so from a value between the steps (1, or 499999) the keys reach as
// far as one step less one beyond either limit, and never further: that is the range a
// loaded SLOW is held in, and every value the keys can make lies in it.
constexpr std::int32_t SLOW_STEP = 2000;
constexpr std::int32_t SLOWEST = 500000;
constexpr std::int32_t SLOW_LOWEST_REACHED = 0 - (SLOW_STEP - 1);
constexpr std::int32_t SLOW_HIGHEST_REACHED = SLOWEST + (SLOW_STEP - 1);

// The settings as the game's own keys leave them: each on/off flag -1 (On) or 0 (Off), a
// non-zero one made -1, since a toggle is a bitwise NOT and would turn 1 into -2, both On;
// SLOW within the range its keys reach, so that a pass never pauses longer than the slowest
// speed and the keys act at once. Settings already so stay as they are.
Settings normalised(Settings read);

// What the quick exit may do with the file. Only a file the load read to its end, or one that
// did not exist, is ever replaced: anything else the player keeps exactly as it is.
enum class FileState {
    replaceable, // read to its end, or missing: the quick exit saves over it
    loading,     // the load is under way: a quick exit now keeps the file it is reading
    kept,        // the load could not use it: the quick exit leaves it and says why
};
// What the load decided about the file, for the quick exit; each run of the program starts
// with a file that may be replaced.
struct FileFate {
    FileState state = FileState::replaceable;
    std::filesystem::path kept_file;
    Fault kept_because;
    // The file's bytes as this game last read or wrote them, and the table they hold: a save
    // that finds other bytes knows another game saved meanwhile. Only a load that read the
    // file whole sees it; a save that follows no such load writes its table as it is.
    bool seen = false;
    std::string bytes_seen;
    std::array<SCORE, 16> table_seen{};
    // bytes_seen are not what a save of this game writes (the player put another file there,
    // or edited it by hand): the first save keeps them beside it in trevlo3.txt.old before it
    // replaces the file.
    bool keep_old = false;
    // Scores another game running at the same time saved into the file since this one read
    // it: every save of this game puts them into the table it writes, each at its place.
    std::vector<SCORE> others;
};
// The fate of the file of the run under way.
FileFate& file_fate();

// The load could not use the file: the quick exit leaves it and says why.
void keep(const std::filesystem::path& file, Fault because);

// Whether `bytes` are exactly what this game writes into the file for the table and settings
// held now (a save), or the file of defaults. A file the load read is one the game wrote
// when it is so: a save of what it loaded gives back the same bytes.
bool is_what_the_game_writes(std::string_view bytes);

// A table and its settings exactly as a save of this game (or the first start) writes them.
struct WrittenTable {
    std::array<SCORE, 16> table;
    Settings settings;
};
// The table `bytes` hold when they are exactly what this game writes for some table and
// settings it can hold; nothing for any other bytes.
std::optional<WrittenTable> written_table(std::string_view bytes);

// The largest file the game reads whole, to keep a copy of it or to compare it with what it
// read: 64 MB. A table is a few hundred bytes.
constexpr long long LARGEST_READ_WHOLE = 64ll << 20;

// The name the first save keeps a file the game did not write under: "trevlo3.txt.old".
inline constexpr const char* OLD_FILE_NAME = "trevlo3.txt.old";

} // namespace trevlo::settings
