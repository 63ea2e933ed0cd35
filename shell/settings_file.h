// The settings and high-score file "trevlo3.txt": loading it at start-up and saving it at exit.
#pragma once

namespace trevlo {

// The file in the current directory that keeps the high scores and the five settings.
inline constexpr const char* SETTINGS_FILE_NAME = "trevlo3.txt";

// Fills S, CHEAT, QON, SHAKEON, SLOW and WINDOWON from the file, writing the file of
// defaults first when it cannot be opened. If even then it cannot be read, the defaults
// go straight into memory so that the player still gets a normal game.
void LOADDATA();

// Replaces the file with the defaults: sixteen "'Qorvu!!!" scoring 31 down to 16 and the
// settings 0,-1,-1,2000,-1. Used only by LOADDATA.
void MISSINGDATA();

// Replaces the file with the current table and settings. Called only by the quick exit.
// A save that cannot be completed leaves the previous file whole and says nothing.
void SAVEDATA();

} // namespace trevlo
