// The program on Windows: a windowed program that prints into the console it was started
// from, keeps the player's file where a Windows player looks for it, and makes a playback's
// folder in the user's temporary folder.
#include <cstdio>
#include <filesystem>
#include <random>

#include "program/program_system.h"

// Last: its macros would rename the game's own names.
#include <windows.h>

#include <shlobj.h>

namespace trevlo {

namespace fs = std::filesystem;

namespace {

// Output that goes somewhere already: a pipe or a file the starter gave (a script, wine).
bool has_output(DWORD which) {
    const HANDLE out = ::GetStdHandle(which);
    return out != nullptr && out != INVALID_HANDLE_VALUE && ::GetFileType(out) != FILE_TYPE_UNKNOWN;
}

fs::path app_data_folder() {
    wchar_t* folder = nullptr;
    if (::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder) != S_OK)
        return {};
    fs::path path(folder);
    ::CoTaskMemFree(folder);
    return path;
}

fs::path program_folder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        if (length < name.size()) {
            name.resize(length);
            return fs::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
}

// A file can be made here (and is gone again at once).
bool may_write_in_current_folder() {
    const std::wstring probe = L"trevlo3-probe-" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE file =
        ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(file);
    return true;
}

// The installed game (its uninstaller beside it) started in its own folder: its shortcut's
// folder was missing. The uninstaller removes that folder, so the file never lives there.
bool in_the_installed_program_folder() {
    std::error_code error;
    const fs::path here = fs::current_path(error);
    const fs::path program = program_folder();
    return !error && !program.empty() && fs::equivalent(here, program, error) &&
           fs::exists(program / "uninstall.exe", error);
}

} // namespace

System this_system() {
    return System::windows;
}

bool join_parent_console() {
    if (has_output(STD_OUTPUT_HANDLE) || has_output(STD_ERROR_HANDLE)) return true;
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    // The C library's streams were opened on nothing: they go to the console now.
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
    return true;
}

void settle_in_the_file_folder(bool from_console) {
    if (from_console) return;
    if (may_write_in_current_folder() && !in_the_installed_program_folder()) return;
    const fs::path app_data = app_data_folder();
    if (app_data.empty()) return;
    std::error_code error;
    fs::create_directories(app_data / L"trevlo3", error);
    fs::current_path(app_data / L"trevlo3", error);
}

std::string make_private_folder(const std::string& prefix, std::string& error) {
    std::random_device seed;
    std::mt19937 pick(seed());
    std::error_code failed;
    const fs::path temporary = fs::temp_directory_path(failed);
    if (failed) {
        error = failed.message();
        return "";
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder =
            temporary / fs::u8path(prefix + "." + std::to_string(pick() % 1000000));
        if (fs::create_directory(folder, failed)) {
            const std::u8string name = folder.u8string();
            return std::string(name.begin(), name.end());
        }
        if (failed) break;
    }
    error = failed ? failed.message() : "no free name";
    return "";
}

} // namespace trevlo
