// A file made new, never over one that exists, in a folder opened for it, each system in
// its own way (new_file_posix.cpp, new_file_windows.cpp): the screenshots.
#pragma once

#include <string>
#include <string_view>

#include "platform/fault.h"

namespace trevlo {

// The current folder as `folder` below (AT_FDCWD on a POSIX system).
inline constexpr int CURRENT_FOLDER = -100;

// A folder new files go into: a descriptor on a POSIX system; on Windows, which has no
// folder descriptors, a number of ours standing for the folder's path. Or why it cannot be
// opened.
Result<int> open_folder(const std::string& path);
void close_folder(int folder);

// Writes `bytes` as the new file `name` in the folder `folder` (open_folder's, or
// CURRENT_FOLDER), or says why not: name_taken when the name is taken (that file stays as it
// is); after any other fault no half file is left under the name.
Fault write_new_file(int folder, const char* name, std::string_view bytes);

// Writes the picture's PNG bytes (indexed_png's, empty where libpng failed) into the folder
// `folder` under the first name trevlo3-NNNN.png that does not exist yet; an existing file is
// never overwritten. Gives the name, or why there is none.
Result<std::string> save_screenshot(int folder, std::string_view png);

} // namespace trevlo
