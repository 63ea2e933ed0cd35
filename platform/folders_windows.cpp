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

Result<std::string> player_folder(PlayerFolder kind) {
    const fs::path base =
        known_folder(kind == PlayerFolder::data ? FOLDERID_RoamingAppData : FOLDERID_Pictures);
    if (base.empty())
        return Fault(FaultKind::other, kind == PlayerFolder::data
                                           ? "Windows names no application data folder"
                                           : "Windows names no pictures folder");
    return utf8(base / L"trevlo3");
}

Result<std::string> make_player_folder(PlayerFolder kind) {
    Result<std::string> found = player_folder(kind);
    if (!found.ok()) return found;
    const std::string& path = found.value();
    std::error_code failed;
    const fs::path folder = fs::u8path(path);
    fs::create_directories(folder, failed);
    if (failed || !fs::is_directory(folder, failed)) {
        if (!failed) return Fault(FaultKind::not_a_file, "cannot make " + path + ": not a folder");
        return Fault::of_system(FaultKind::system_error, failed.value(),
                                "cannot make " + path + ": " + failed.message());
    }
    return found;
}

char path_separator() {
    return '\\';
}

} // namespace trevlo
