// The program's entry: start-up, the main menu loop and the quick exit.
#pragma once

namespace trevlo {

// Runs the whole program on the installed host. It ends only through QUICKEXIT,
// which saves the settings file and ends the program: it never returns.
[[noreturn]] void run_program();

// Save the settings file and end the program. Never returns.
[[noreturn]] void QUICKEXIT();

} // namespace trevlo
