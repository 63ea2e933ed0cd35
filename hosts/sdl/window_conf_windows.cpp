// window.conf on Windows: in %APPDATA%\trevlo3 (the roaming application data, which
// follows the player from machine to machine), written whole.
#include <windows.h>

#include <shlobj.h>

#include <filesystem>
#include <string>

#include "hosts/sdl/window_conf.h"
#include "platform/file_keeping.h"

namespace trevlo {

namespace fs = std::filesystem;

// UTF-8, which the game's manifest makes the narrow file names' code page.
std::string window_conf_path() {
    wchar_t* folder = nullptr;
    if (::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder) != S_OK)
        return "";
    const fs::path app_data(folder);
    ::CoTaskMemFree(folder);
    const std::u8string path = (app_data / L"trevlo3" / L"window.conf").u8string();
    return std::string(path.begin(), path.end());
}

namespace {
Fault cannot(const std::string& what, const std::string& path, const std::error_code& failed) {
    return Fault::of_system(FaultKind::system_error, failed.value(),
                            "cannot " + what + " " + path + ": " + failed.message());
}
} // namespace

// As the table is saved: a fresh temporary beside it, shared with nobody, moved over it; a
// link or a folder of that name is never written through.
Fault write_window_conf(const std::string& path, const WindowChoice& choice) {
    const fs::path file = fs::u8path(path);
    std::error_code failed;
    fs::create_directories(file.parent_path(), failed);
    if (failed) return cannot("make", file.parent_path().string(), failed);
    return refuse_planted(path, replace_own_file(window_conf_text(choice), file));
}

} // namespace trevlo
