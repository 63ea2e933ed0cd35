// A file made new, never over one that exists, in a folder opened for it, each system in
// its own way (new_file_posix.cpp, new_file_windows.cpp).
#pragma once

#include <string>
#include <string_view>

namespace trevlo {

// The current folder as `folder` below (AT_FDCWD on a POSIX system).
inline constexpr int CURRENT_FOLDER = -100;

// A folder new files go into: a descriptor on a POSIX system; on Windows, which has no
// folder descriptors, a number of ours standing for the folder's path. -1 and the errno
// value in `fault` when it cannot be opened.
int open_folder(const std::string& path, int& fault);
void close_folder(int folder);

// Writes `bytes` as the new file `name` in the folder `folder` (open_folder's, or
// CURRENT_FOLDER). 0, or the errno value of why not: EEXIST when the name is taken (that
// file stays as it is); after any other fault no half file is left under the name.
int write_new_file(int folder, const char* name, std::string_view bytes);

} // namespace trevlo
