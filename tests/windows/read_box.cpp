// Reads the game's message box as the player would, then answers it with OK: prints the
// box's text (UTF-8) and whether the game's window was still there beside it. Ends with 1
// when no box titled "Trevlo 3" is open.
// Usage: read_box.exe   (in wine, for tests/windows/installer_test.sh)
#include <cstdio>
#include <string>

#include <windows.h>

namespace {
std::string utf8_of(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(out.find('\0'));
    return out;
}
} // namespace

int main() {
    // The dialog class of message boxes.
    const HWND box = ::FindWindowW(L"#32770", L"Trevlo 3");
    if (box == nullptr) {
        std::fputs("read_box: no message box \"Trevlo 3\"\n", stderr);
        return 1;
    }
    // A message box's text is its static control 0xFFFF.
    wchar_t text[4096] = L"";
    ::GetDlgItemTextW(box, 0xFFFF, text, 4096);
    std::printf("text: %s\n", utf8_of(text).c_str());
    const HWND game = ::FindWindowW(nullptr, L"Trevlo 3: Vembrolaxis");
    std::printf("game window: %s\n", game != nullptr && ::IsWindowVisible(game) ? "open" : "gone");
    std::fflush(stdout);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    return 0;
}
