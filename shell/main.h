// The program's entry: start-up, the main menu loop and the quick exit.
#pragma once

namespace trevlo {

// Runs the whole program on the installed host. It ends only through QUICKEXIT,
// which saves the settings file and ends the program: it never returns.
[[noreturn]] void run_program();

// Everything as a fresh run of the program finds it: the world, the platform
// services, the screen and the running screen. For tests, soaks and replays that
// run the program more than once in one process.
void reset_program();

// Saves the file the quick exit would save now (the table as before an unfinished name
// entry), while the game goes on as it was: start-up arms it for the hosts.
void save_as_quick_exit_would();

// Save the settings file and end the program. Never returns.
[[noreturn]] void QUICKEXIT();

} // namespace trevlo
