// What the reading and the writing of "trevlo3.txt" share: the defaults, and what the quick
// exit may do with the file, which the load decides.
#pragma once

#include <filesystem>
#include <string_view>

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
};
// Cheat mode off, particles on, camera shake on, one frame delay step, lit windows on.
constexpr Settings DEFAULT_SETTINGS{0, -1, -1, 2000, -1};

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
};
// The fate of the file of the run under way.
FileFate& file_fate();

// The load could not use the file: the quick exit leaves it and says why.
void keep(const std::filesystem::path& file, Fault because);

} // namespace trevlo::settings
