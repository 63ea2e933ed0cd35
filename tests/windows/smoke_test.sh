#!/bin/bash
# Checks the Windows build's toolchain end to end: the smoke program (sdl_smoke/, built
# like the game with the static SDL2) opens its window in wine on Xvfb, shows its
# colour into the window's own pixels, and ends with status 0 on Escape.
# Usage: bash tests/windows/smoke_test.sh [SMOKE_EXE]  (builds it when none is given)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/windows/lib.sh
source "$here/lib.sh"

exe=${1:-}
if [ -z "$exe" ]; then
    sh "$WIN_ROOT/tools/build-windows.sh" >/dev/null || win_fail "the Windows SDL2 did not build"
    cmake -S "$here/sdl_smoke" -B "$WIN_ROOT/build-windows/smoke" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$WIN_ROOT/tools/windows/mingw-w64-x86_64.cmake" \
        -DSDL2_DIR="$WIN_ROOT/build-windows/sdl2/prefix/lib/cmake/SDL2" >/dev/null ||
        win_fail "sdl_smoke did not configure"
    cmake --build "$WIN_ROOT/build-windows/smoke" >/dev/null || win_fail "sdl_smoke.exe did not build"
    exe=$WIN_ROOT/build-windows/smoke/sdl_smoke.exe
fi
[ -f "$exe" ] || win_fail "no $exe"

passed=0
failed=0
check() {
    if [ "$2" = "$3" ]; then
        echo "PASS: $1"
        passed=$((passed + 1))
    else
        echo "FAIL: $1: expected $2, saw $3"
        failed=$((failed + 1))
    fi
}

win_start_display 1024x768
win_prefix_ready
start_ms=$(date +%s%3N)
SDL_VIDEODRIVER=windows "$WINE" "$exe" 60 >"$WIN_WORK/smoke.out" 2>&1 &
smoke_pid=$!
window=$(win_wait_window '^Trevlo 3 smoke$' 30)
[ -n "$window" ] || win_fail "no smoke window within 30 s: $(cat "$WIN_WORK/smoke.out")"
echo "window after $(($(date +%s%3N) - start_ms)) ms"

# The first frames may still be on their way: look until the colour shows, 5 s at most.
read -r left top width height < <(win_window_geometry "$window")
check "the window is 640x480" 640x480 "${width}x$height"
x=$((left + width / 2))
y=$((top + height / 2))
colour=""
for _ in $(seq 50); do
    win_shot "$WIN_WORK/smoke.png"
    colour=$(win_pixel "$WIN_WORK/smoke.png" "$x" "$y")
    [ "$colour" = 55FFFF ] && break
    sleep 0.1
done
check "the window shows its colour at ($x,$y)" 55FFFF "$colour"

# Through XTEST to the focused window, as a keyboard types, not sent to the window.
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key Escape 2>/dev/null
status=timeout
for _ in $(seq 100); do
    if ! kill -0 "$smoke_pid" 2>/dev/null; then
        wait "$smoke_pid"
        status=$?
        break
    fi
    sleep 0.1
done
check "Escape ends it with status 0" 0 "$status"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
