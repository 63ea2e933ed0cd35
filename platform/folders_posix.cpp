// The player's folders by the XDG rules: the data folder from XDG_DATA_HOME, the pictures
// folder from XDG_PICTURES_DIR in user-dirs.dirs, each only when it names an absolute path.
// user-dirs.dirs is read as text, never run: a shell would run whatever it holds.
#include "platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/file_keeping.h"

namespace trevlo {

namespace {
constexpr std::string_view GAME_FOLDER = "/trevlo3";

bool absolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::optional<std::string> absolute_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || !absolute(value)) return std::nullopt;
    return std::string(value);
}

// HOME, else the password database's home of the user (a session started without HOME).
std::optional<std::string> home_folder() {
    if (auto home = absolute_variable("HOME")) return home;
    const passwd* user = ::getpwuid(::getuid());
    if (user != nullptr && user->pw_dir != nullptr && absolute(user->pw_dir))
        return std::string(user->pw_dir);
    return std::nullopt;
}

// One line of user-dirs.dirs, NAME="$HOME/..." or NAME="/...": the path, or nothing for
// another name or any other form (a variable other than $HOME, a relative path).
std::optional<std::string> user_dir_value(std::string_view line, std::string_view name,
                                          const std::string& home) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    line.remove_prefix(start);
    if (!line.starts_with(name) || line.substr(name.size()).substr(0, 2) != "=\"")
        return std::nullopt;
    line.remove_prefix(name.size() + 2);
    std::string value;
    bool closed = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            closed = true;
            break;
        }
        if (line[i] == '\\' && i + 1 < line.size()) ++i; // \" \\ \$ \` stand for themselves
        value += line[i];
    }
    if (!closed) return std::nullopt;
    constexpr std::string_view HOME_PREFIX = "$HOME";
    if (value.starts_with(HOME_PREFIX) &&
        (value.size() == HOME_PREFIX.size() || value[HOME_PREFIX.size()] == '/'))
        value.replace(0, HOME_PREFIX.size(), home);
    if (!absolute(value)) return std::nullopt;
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return value;
}

// The file is a dozen short lines; what comes after its first 64 KB is no desktop's.
constexpr std::size_t MOST_USER_DIRS = 1 << 16;

// The desktop's pictures folder: the last XDG_PICTURES_DIR that user-dirs.dirs sets, as a
// shell reading it would keep the last; else ~/Pictures. The file is read without waiting
// and only so far: a pipe there would hold the screenshot key up, a device never end.
std::string pictures_base(const std::string& home) {
    const std::string config = absolute_variable("XDG_CONFIG_HOME").value_or(home + "/.config");
    std::string text;
    const Fault fault = read_regular_file(config + "/user-dirs.dirs", MOST_USER_DIRS, text);
    if (fault && fault != FaultKind::too_large) text.clear();
    // A line the limit cut off is not whole.
    if (fault == FaultKind::too_large) text.erase(std::min(text.size(), text.rfind('\n') + 1));
    return pictures_folder_in_user_dirs(text, home);
}

std::string data_base(const std::string& home) {
    return absolute_variable("XDG_DATA_HOME").value_or(home + "/.local/share");
}

std::string base_folder(PlayerFolder kind, const std::string& home) {
    return kind == PlayerFolder::data ? data_base(home) : pictures_base(home);
}

bool is_folder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// mkdir -p with the mode for the last folder; the ones above it get the usual 0755.
Fault make_folders(const std::string& path, mode_t mode) {
    if (is_folder(path)) return {};
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        if (Fault fault = make_folders(path.substr(0, slash), 0755)) return fault;
    if (::mkdir(path.c_str(), mode) == 0 || (errno == EEXIST && is_folder(path))) return {};
    const Fault fault = errno_fault(errno);
    return fault.told_as("cannot make the folder " + path + ": " + fault.words());
}
} // namespace

std::string pictures_folder_in_user_dirs(std::string_view text, const std::string& home) {
    std::istringstream lines{std::string(text)};
    std::string found = home + "/Pictures", line;
    while (std::getline(lines, line))
        if (auto value = user_dir_value(line, "XDG_PICTURES_DIR", home)) found = *value;
    return found;
}

Result<std::string> player_folder(PlayerFolder kind) {
    const std::optional<std::string> home = home_folder();
    if (!home)
        return Fault(FaultKind::other, "HOME is not set, so there is no folder of the player's");
    return base_folder(kind, *home) + std::string(GAME_FOLDER);
}

Result<std::string> make_player_folder(PlayerFolder kind) {
    Result<std::string> folder = player_folder(kind);
    if (!folder.ok()) return folder;
    // The data folder's base is private to the player, as the XDG rules ask of it.
    const std::string& path = folder.value();
    const std::string base = path.substr(0, path.size() - GAME_FOLDER.size());
    const mode_t base_mode = kind == PlayerFolder::data ? 0700 : 0755;
    if (Fault fault = make_folders(base, base_mode)) return fault;
    if (Fault fault = make_folders(path, 0755)) return fault;
    return folder;
}

char path_separator() {
    return '/';
}

} // namespace trevlo
