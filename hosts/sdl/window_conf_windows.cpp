// window.conf on Windows: in %APPDATA%\trevlo3 (the roaming application data, which
// follows the player from machine to machine), written whole.
#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "hosts/sdl/window_conf.h"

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

Fault write_window_conf(const std::string& path, const WindowChoice& choice) {
    const fs::path file = fs::u8path(path);
    const fs::path temporary = fs::u8path(path + ".new");
    std::error_code failed;
    fs::create_directories(file.parent_path(), failed);
    if (failed) return cannot("make", file.parent_path().string(), failed);
    const std::string text = window_conf_text(choice);
    if (std::FILE* out = ::_wfopen(temporary.c_str(), L"wb")) {
        const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        if (std::fclose(out) != 0 || !written) failed = std::make_error_code(std::errc::io_error);
    } else {
        failed = std::make_error_code(std::errc::io_error);
    }
    if (!failed) fs::rename(temporary, file, failed);
    if (failed) {
        const Fault fault = cannot("write", path, failed);
        fs::remove(temporary, failed);
        return fault;
    }
    return {};
}

} // namespace trevlo
