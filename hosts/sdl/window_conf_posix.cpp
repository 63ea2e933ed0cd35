// window.conf on a POSIX system: in the XDG configuration folder, written whole.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "hosts/sdl/window_conf.h"
#include "platform/file_keeping.h"

namespace trevlo {

namespace {
// A folder already there counts as made, which is the usual case after the first run.
bool make_folder(const std::string& path) {
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}
} // namespace

std::string window_conf_path() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    // An empty or relative value falls through to HOME, just as an unset one does.
    if (config != nullptr && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return "";
        folder = std::string(home) + "/.config";
    }
    return folder + "/trevlo3/window.conf";
}

namespace {
Fault cannot(const std::string& what, const std::string& path) {
    const Fault fault = errno_fault(errno);
    return fault.told_as("cannot " + what + " " + path + ": " + fault.words());
}
} // namespace

// As the table is saved: a fresh temporary beside it renamed over it, so that nothing planted
// under any name there (a link to the table, a pipe) is ever opened for writing.
Fault write_window_conf(const std::string& path, const WindowChoice& choice) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = path.substr(0, slash);
    const std::size_t parent_slash = folder.rfind('/');
    if (parent_slash != std::string::npos && parent_slash > 0)
        make_folder(folder.substr(0, parent_slash)); // ~/.config itself may be missing
    if (!make_folder(folder)) return cannot("make", folder);
    return refuse_planted(path, replace_own_file(window_conf_text(choice), path));
}

} // namespace trevlo
