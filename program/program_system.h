// What the program does in its own way on each system (program_system_posix.cpp,
// program_system_windows.cpp): the console it talks to, the folder it keeps the player's
// file in, and a private folder for a playback.
#pragma once

#include <string>

#include "program/command_line.h"

namespace trevlo {

// The system this program was built for, whose places and ends its help names.
System this_system();

// Before anything is printed: a windowed program on Windows has no console of its own and
// joins the one it was started from, if any (--help, --version, the line of a save that
// cannot happen). True when the program has a console or a stream to print to.
bool join_parent_console();

// Started with no console (a double-click, a shortcut), the game keeps its file in the
// folder it was started in when it may write there, else in the player's own folder for
// the game; from a console it keeps the current folder, as always.
void settle_in_the_file_folder(bool from_console);

// A new folder only this user may enter, in the system's temporary folder: its path, or ""
// and why not in `error`.
std::string make_private_folder(const std::string& prefix, std::string& error);

} // namespace trevlo
