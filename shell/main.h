// The program's entry: start-up, the main menu loop and the quick exit.
#pragma once

namespace trevlo {

// Runs the whole program on the installed host, as a run of its own (ProgramRun): what a
// run before it left behind is not there. It ends only through QUICKEXIT, which saves the
// settings file and ends the program: it never returns (a headless host's end unwinds it).
[[noreturn]] void run_program();

// Saves the file the quick exit would save now (the table as before an unfinished name
// entry), while the game goes on as it was: start-up arms it for the hosts.
void save_as_quick_exit_would();

// Save the settings file and end the program. Never returns.
[[noreturn]] void QUICKEXIT();

} // namespace trevlo
