// The player's own folders, where a desktop keeps a program's data and pictures: the game's
// folder inside each, named trevlo3. Where systems differ, folders_posix.cpp (the XDG rules)
// and a twin for another system stand behind this header.
#pragma once

#include <string>
#include <string_view>

#include "platform/fault.h"

namespace trevlo {

enum class PlayerFolder {
    data,     // the high scores and settings: $XDG_DATA_HOME/trevlo3, ~/.local/share/trevlo3
    pictures, // screenshots: the desktop's pictures folder /trevlo3, ~/Pictures/trevlo3
};

// The game's folder of that kind, whether or not it exists yet; or why there is none (the
// player has no home folder to put it in).
Result<std::string> player_folder(PlayerFolder kind);

// The same, made (with what is missing above it) when it is missing; or why it cannot be
// made, or is not a folder.
Result<std::string> make_player_folder(PlayerFolder kind);

// The pictures folder that the text of user-dirs.dirs (the XDG desktops' list of the player's
// folders) names, read as text, never run: the last XDG_PICTURES_DIR="$HOME/..." or "/...",
// with `home` for $HOME; else home's Pictures. On systems with the XDG rules only.
std::string pictures_folder_in_user_dirs(std::string_view text, const std::string& home);

// The separator of the paths this system names its files with: '/', or '\\' on Windows.
char path_separator();

// `name` in `folder`, joined with `separator` unless the folder ends with one already (a
// drive's root, "C:\\"), so a printed path has one kind of separator.
inline std::string path_in_folder(std::string_view folder, std::string_view name, char separator) {
    std::string path(folder);
    if (!path.empty() && path.back() != separator) path += separator;
    return path.append(name);
}

// `name` in `folder`, joined with this system's separator.
inline std::string path_in_folder(std::string_view folder, std::string_view name) {
    return path_in_folder(folder, name, path_separator());
}

} // namespace trevlo
