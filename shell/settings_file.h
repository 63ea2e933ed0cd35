// The settings and high-score file "trevlo3.txt": loading it at start-up and saving it at exit.
#pragma once

namespace trevlo {

// The file in the current directory that keeps the high scores and the five settings.
inline constexpr const char* SETTINGS_FILE_NAME = "trevlo3.txt";

// Fills S, CHEAT, QON, SHAKEON, SLOW and WINDOWON from the file. Only a missing file gets
// the file of defaults written first. A file that is there but cannot be used (it cannot be
// opened or read to its end, it is no regular file, or it is a link planted by another user
// in a shared folder) is kept exactly as it is: the player gets the defaults in memory, or
// what could be read and blanks, and the quick exit does not replace it. A pending quick
// exit acts between the pieces read, and keeps the file too.
void LOADDATA();

// A save in place cut off while it rewrote the file leaves the whole new table beside it
// (trevlo3.txt.save-copy): this puts it back into the file. LOADDATA does it first, and so
// does a recording before it keeps the file the load will read.
void take_back_cut_off_save();

// Replaces the file with the defaults: sixteen "'Qorvu!!!" scoring 31 down to 16 and the
// settings 0,-1,-1,2000,-1. Used only by LOADDATA.
void MISSINGDATA();

// Replaces the file with the current table and settings. Called only by the quick exit.
// A save that cannot happen (the file is kept, we may not write it, the disk is full, ...)
// leaves the previous file whole and says so in one line on stderr:
//   trevlo3: cannot save /the/folder/trevlo3.txt: Permission denied
void SAVEDATA();

} // namespace trevlo
