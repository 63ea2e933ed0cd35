// The program on a POSIX system: the terminal is there already, the file lives in the
// current folder, the playback's folder comes from mkdtemp.
#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include "program/program_system.h"

namespace trevlo {

System this_system() {
    return System::posix;
}

bool join_parent_console() {
    return true;
}

void settle_in_the_file_folder(bool) {}

std::string make_private_folder(const std::string& prefix, std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/" + prefix + ".XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = std::strerror(errno);
        return "";
    }
    return pattern;
}

} // namespace trevlo
