# shellcheck shell=bash
# Shared helpers for running Windows programs in 64-bit wine on a private X server:
# the X server on a free display, a wine prefix set up once and kept, screenshots,
# waiting for a window. Source it from bash; the caller sets WINEPREFIX first or gets
# build-windows/wine.
#
# A failed step prints what went wrong through win_fail and exits 1; win_cleanup (run
# on exit) ends the X server and this prefix's wine processes.

set -u

WIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WINEPREFIX=${WINEPREFIX:-$WIN_ROOT/build-windows/wine}
# Only errors that end a program matter here; wine's fixme lines are noise.
WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: the prefix's set-up would otherwise ask for them in a dialog box
# (they are not to be had here) and wait.
WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
WIN_WORK=$(mktemp -d "${TMPDIR:-/tmp}/trevlo3-wine.XXXXXX")
XVFB_PID=""
# shellcheck source=tests/support/xvfb.sh
. "$WIN_ROOT/tests/support/xvfb.sh"

# Debian's wine starts the 64-bit loader when no 32-bit one is installed; a 64-bit
# program runs on either.
if command -v wine64 >/dev/null 2>&1; then
    WINE=wine64
else
    WINE=wine
fi

win_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# wineserver -k only asks: -w waits until the prefix's wine is gone, so the next run
# never reaches a dying wineserver (its program would then start and show nothing).
win_stop_wine() {
    [ -d "$WINEPREFIX" ] || return 0
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
}

win_cleanup() {
    win_stop_wine
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    rm -rf "$WIN_WORK"
}
trap win_cleanup EXIT

for tool in "$WINE" wineboot wineserver Xvfb xset xdotool xdpyinfo xwininfo import convert; do
    command -v "$tool" >/dev/null 2>&1 ||
        win_fail "$tool is missing (tools/install-deps.sh windows installs it)"
done

# win_start_display [WIDTHxHEIGHT]: a private X server (tests/support/xvfb.sh).
win_start_display() {
    start_xvfb "${1:-1024x768}" "$WIN_WORK/xvfb" || win_fail "$XVFB_ERROR"
}

# Takes the prefix for this run alone and readies it. One wineserver serves a prefix,
# and its desktop window stays on the X display of the run that started it, so runs
# of one prefix wait for each other; runs side by side give each its own WINEPREFIX.
# The first run creates the prefix (some seconds); it prints how long that took.
win_prefix_ready() {
    mkdir -p "$WINEPREFIX"
    exec {WIN_LOCK_FD}>"$WINEPREFIX/.trevlo3-lock"
    flock "$WIN_LOCK_FD"
    # A wine left by a run that was killed would show our windows on its display.
    win_stop_wine
    [ -f "$WINEPREFIX/system.reg" ] && return 0
    local start=$SECONDS
    "$WINE" wineboot -i >"$WIN_WORK/wineboot.log" 2>&1 ||
        win_fail "wineboot -i failed: $(tail -5 "$WIN_WORK/wineboot.log")"
    wineserver -w
    [ -f "$WINEPREFIX/system.reg" ] || win_fail "wineboot left no prefix in $WINEPREFIX"
    echo "wine prefix set up in $((SECONDS - start)) s"
}

# win_unix_path WINDOWS_PATH: the prefix's own Unix path for a Windows one
# (C:\users\... -> $WINEPREFIX/drive_c/users/...).
win_unix_path() {
    "$WINE" winepath -u "$1" 2>/dev/null | tr -d '\r'
}

# win_folder_windows NAME: a shell folder of the wine user (AppData, Local AppData,
# Programs) as Windows programs see it, from the prefix's registry.
win_folder_windows() {
    local value
    value=$("$WINE" reg query \
        'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' \
        /v "$1" 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p')
    [ -n "$value" ] || win_fail "wine has no shell folder \"$1\""
    echo "$value"
}

# win_folder NAME: the same folder as a Unix path.
win_folder() {
    win_unix_path "$(win_folder_windows "$1")"
}

# win_wait_window TITLE_REGEX [SECONDS]: prints the X window id once a window whose
# name matches is mapped.
win_wait_window() {
    timeout "${2:-30}" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

# win_gone PID WINDOW [OUTPUT]: true when the program of PID (its wine process) has ended
# or its WINDOW is gone; WIN_GONE then says which, with the end of its OUTPUT file. The
# tests check before each look and key, and fail at once rather than wait out their tries.
win_gone() {
    WIN_GONE=""
    if ! kill -0 "$1" 2>/dev/null; then
        WIN_GONE="the program has ended"
        # Its exit status, where this shell started it.
        if wait "$1" 2>/dev/null; then WIN_GONE="$WIN_GONE (exit status 0)"; else
            local status=$?
            [ "$status" -eq 127 ] || WIN_GONE="$WIN_GONE (exit status $status)"
        fi
    elif [ -n "$2" ] && ! xwininfo -id "$2" >/dev/null 2>&1; then
        WIN_GONE="its window is gone, though the program still runs"
    else
        return 1
    fi
    [ -s "${3:-}" ] && WIN_GONE="$WIN_GONE; the end of its output: $(tail -n 5 "$3" | tr -d '\r')"
    return 0
}

# win_shot FILE: the whole X screen, where a wine window without a window manager is.
win_shot() {
    import -window root "$1" || win_fail "no screenshot of $DISPLAY"
}

# win_pixel FILE X Y: the colour there as RRGGBB.
win_pixel() {
    convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6
}

# win_window_geometry WINDOW: "X Y WIDTH HEIGHT" of the window on the screen.
win_window_geometry() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
    echo "$X $Y $WIDTH $HEIGHT"
}

# win_game_saves_and_ends FOLDER: the game's window, once there, is ended with F12 after its
# first start has written FOLDER/trevlo3.txt; waits until wine is done. False when no
# window came within 30 s.
win_game_saves_and_ends() {
    local window
    window=$(win_wait_window '^Trevlo 3: Vembrolaxis$' 30)
    [ -n "$window" ] || return 1
    for _ in $(seq 100); do
        [ -s "$1/trevlo3.txt" ] && break
        sleep 0.1
    done
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key F12 2>/dev/null
    wineserver -w
}
