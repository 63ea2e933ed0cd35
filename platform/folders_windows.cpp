// The player's folders on Windows: the roaming application data (which follows the player
// from machine to machine) for the data, the Pictures known folder for the screenshots;
// paths in UTF-8, which the game's manifest makes the narrow file names' code page.
#include <filesystem>
#include <system_error>

#include "platform/folders.h"

// Last: its macros would rename names of ours.
#include <windows.h>

#include <shlobj.h>

namespace trevlo {

namespace {
namespace fs = std::filesystem;

// The known folder, or an empty path when Windows has none for this user.
fs::path known_folder(const KNOWNFOLDERID& id) {
    wchar_t* folder = nullptr;
    fs::path path;
    if (::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK) path = folder;
    ::CoTaskMemFree(folder);
    return path;
}

std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
} // namespace

std::string player_folder(PlayerFolder kind, std::string& error) {
    const fs::path base =
        known_folder(kind == PlayerFolder::data ? FOLDERID_RoamingAppData : FOLDERID_Pictures);
    if (base.empty()) {
        error = kind == PlayerFolder::data ? "Windows names no application data folder"
                                           : "Windows names no pictures folder";
        return "";
    }
    return utf8(base / L"trevlo3");
}

std::string make_player_folder(PlayerFolder kind, std::string& error) {
    const std::string path = player_folder(kind, error);
    if (path.empty()) return "";
    std::error_code failed;
    const fs::path folder = fs::u8path(path);
    fs::create_directories(folder, failed);
    if (failed || !fs::is_directory(folder, failed)) {
        error = "cannot make " + path + (failed ? ": " + failed.message() : ": not a folder");
        return "";
    }
    return path;
}

char path_separator() {
    return '\\';
}

} // namespace trevlo
