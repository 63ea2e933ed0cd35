// Holds a file open as another program may (a backup, an editor, a virus scanner): shared
// with nobody, so no other program may read, write, rename or delete it meanwhile. Prints
// "held" once it holds it and lets go when its input ends.
// Usage: hold_file.exe FILE   (in wine, for tests/windows/game_test.sh)
#include <cstdio>

#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: hold_file FILE\n", stderr);
        return 2;
    }
    const HANDLE file = ::CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "hold_file: cannot open %s (error %lu)\n", argv[1], ::GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    while (std::getchar() != EOF) continue;
    ::CloseHandle(file);
    return 0;
}
