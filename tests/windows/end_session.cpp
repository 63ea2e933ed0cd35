// Tells the game's window that the session ends, as Windows does when the player logs off:
// WM_QUERYENDSESSION, then WM_ENDSESSION saying it does end. Ends with 0 once both were
// answered (the second may go unanswered: the game ends inside it).
// Usage: end_session.exe   (in wine, for tests/windows/game_test.sh)
#include <cstdio>

#include <windows.h>

int main() {
    const HWND window = ::FindWindowW(nullptr, L"Trevlo 3: Vembrolaxis");
    if (window == nullptr) {
        std::fputs("end_session: no window \"Trevlo 3: Vembrolaxis\"\n", stderr);
        return 1;
    }
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                          &answer);
    ::SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                          &answer);
    return 0;
}
