// The player's own folders, where a desktop keeps a program's data and pictures: the game's
// folder inside each, named trevlo3. Where systems differ, folders_posix.cpp (the XDG rules)
// and a twin for another system stand behind this header.
#pragma once

#include <string>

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

} // namespace trevlo
