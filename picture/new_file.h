// A file made new, never over one that exists, each system in its own way
// (new_file_posix.cpp, new_file_windows.cpp).
#pragma once

#include <string_view>

namespace trevlo {

// Writes `bytes` as the new file `name` in the folder open as `folder` (a descriptor, or
// CURRENT_FOLDER of picture/screenshot.h; Windows has no folder descriptors and takes
// CURRENT_FOLDER alone). 0, or the errno value of why not: EEXIST when the name is taken
// (that file stays as it is); after any other fault no half file is left under the name.
int write_new_file(int folder, const char* name, std::string_view bytes);

} // namespace trevlo
