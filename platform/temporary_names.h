// The names of a save's temporary files, alike on every system: "<file>.tmp-<process>-<count>",
// so that a save cut off by a kill or a power cut can be told from anything else beside the file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace trevlo {

// ".tmp-<process>-<count>", to go after the file's name.
std::string temporary_suffix(long process, unsigned count);

// The process that made `name` as a temporary file of `file_name`, or 0 when `name` is not
// exactly such a name.
long temporary_maker(std::string_view name, std::string_view file_name);

// Removes the temporary file `temporary` (made by the process `maker`) when no save is
// writing it any more; false where it stays. Each system's file keeping says how it knows: on
// a POSIX system a running save holds a lock on its temporary (a process number means nothing
// in another PID namespace), on Windows it holds the file open, shared with nobody.
bool remove_if_abandoned(const std::filesystem::path& temporary, long maker);

// A save cut off by a kill or a power cut leaves its temporary file behind; the next save
// that succeeds, whichever way, clears such files away, so they never pile up beside the
// file. Only regular files of our names that no save is writing go: a save of another copy
// of the game still running in the folder keeps its own.
void remove_stray_temporaries(const std::filesystem::path& target);

} // namespace trevlo
