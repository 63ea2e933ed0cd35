#!/bin/bash
# What a Windows player downloads: trevlo3.exe at most 2.5 MB, the installer and the zip
# at most 1.5 MB each (MB of 1,000,000 bytes); the zip holds exactly trevlo3.exe,
# README.txt and LICENSE.txt, and its trevlo3.exe unpacked and started in its own folder,
# as Explorer starts a double-clicked program, keeps trevlo3.txt next to itself.
# Usage: bash tests/windows/package_test.sh build-windows
here=$(cd "$(dirname "$0")" && pwd)
out=$(realpath "${1:?usage: package_test.sh build-windows}")
# shellcheck source=tests/windows/lib.sh
source "$here/lib.sh"

passed=0
failed=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "PASS: $what"
        passed=$((passed + 1))
    else
        echo "FAIL: $what"
        failed=$((failed + 1))
    fi
}
at_most() { [ "$(stat -c %s "$1")" -le "$2" ]; }

version=$(sed -n 's/^project(trevlo3 VERSION \([0-9.]*\).*/\1/p' "$WIN_ROOT/CMakeLists.txt")
exe=$out/trevlo3.exe
installer=$out/trevlo3-$version-setup.exe
zip=$out/trevlo3-$version-windows.zip
for file in "$exe" "$installer" "$zip"; do
    [ -f "$file" ] || win_fail "no $file"
    echo "$(basename "$file"): $(stat -c %s "$file") bytes"
done
check "trevlo3.exe is at most 2.5 MB" at_most "$exe" 2500000
check "the installer is at most 1.5 MB" at_most "$installer" 1500000
check "the zip is at most 1.5 MB" at_most "$zip" 1500000
check "trevlo3.exe needs no DLL but Windows' own" bash -c \
    "! x86_64-w64-mingw32-objdump -p '$exe' | grep 'DLL Name' | grep -qiv -E \
    'ADVAPI32|GDI32|IMM32|KERNEL32|OLEAUT32|SETUPAPI|SHELL32|USER32|VERSION|WINMM|msvcrt|ole32'"
check "trevlo3.exe is a windowed program" bash -c \
    "x86_64-w64-mingw32-objdump -p '$exe' | grep -q 'Subsystem.*Windows GUI'"

names=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
check "the zip holds exactly trevlo3.exe, README.txt and LICENSE.txt ($names)" \
    test "$names" = "LICENSE.txt README.txt trevlo3.exe "
folder=$WIN_WORK/unpacked
mkdir -p "$folder"
unzip -q "$zip" -d "$folder"
check "its trevlo3.exe is the built one" cmp -s "$exe" "$folder/trevlo3.exe"
check "its README tells where the file lives" grep -q '%APPDATA%\\trevlo3' "$folder/README.txt"
check "its licence is the game's" grep -q 'Permission is hereby granted' "$folder/LICENSE.txt"

win_start_display 1024x768
win_prefix_ready
"$WINE" start /d "Z:$folder" /unix "$folder/trevlo3.exe" >"$WIN_WORK/start.out" 2>&1
win_game_saves_and_ends "$folder"
check "started in its folder, it keeps trevlo3.txt next to itself" \
    test "$(stat -c %s "$folder/trevlo3.txt" 2>/dev/null)" = 369

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
