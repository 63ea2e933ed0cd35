#!/bin/bash
# trevlo3.exe in 64-bit wine on a private X server, as a Windows player meets it: the title
# read from a screenshot in the game's palette indices (as the Linux window tests read it),
# Down, Down, Enter to the options and the speed changed with the arrows, F12 leaving the
# file with that speed and window.conf in %APPDATA%\trevlo3, the close button saving too, and a file another program holds kept
# byte for byte, logging off saving too. Prints how long the title takes to show, from starting the .exe (wine's own
# start included).
# Usage: bash tests/windows/game_test.sh build-windows NATIVE_BUILD_DIR
#   build-windows holds trevlo3.exe, game/hold_file.exe and game/end_session.exe; the
#   native build screen_text_check.
here=$(cd "$(dirname "$0")" && pwd)
windows_build=$(realpath "${1:?usage: game_test.sh build-windows NATIVE_BUILD_DIR}")
native_build=$(realpath "${2:?usage: game_test.sh build-windows NATIVE_BUILD_DIR}")
# shellcheck source=tests/windows/lib.sh
source "$here/lib.sh"

GAME=$windows_build/trevlo3.exe
HOLD_FILE=$windows_build/game/hold_file.exe
END_SESSION=$windows_build/game/end_session.exe
CHECK=$native_build/screen_text_check
TITLE="Trevlo 3: Vembrolaxis"
WHITE=15
# After wine's first set-up, the title within this many milliseconds of starting the .exe.
START_TARGET_MS=2000
for program in "$GAME" "$HOLD_FILE" "$END_SESSION" "$CHECK"; do
    [ -f "$program" ] || win_fail "$program is not built"
done

passed=0
failed=0
GAME_PID=""
WINDOW=""
GAME_DIR=""
STARTED_MS=0

# Each scenario runs in a subshell; a failed step ends it with a line saying what it saw.
fail() {
    echo "FAIL [$SCENARIO]: $*"
    exit 1
}
note() { echo "  [$SCENARIO] $*"; }
now_ms() { date +%s%3N; }

run_scenario() {
    SCENARIO=$1
    if ("$2"); then
        echo "PASS [$1]"
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
    fi
    win_stop_wine
}

# start_game DIR: the game in DIR as a console starts it (its folder the current one), its
# output into DIR.out; finds its window and gives it the keyboard.
start_game() {
    GAME_DIR=$1
    STARTED_MS=$(now_ms)
    (cd "$GAME_DIR" && exec "$WINE" "$GAME") >"$GAME_DIR.out" 2>&1 &
    GAME_PID=$!
    WINDOW=$(win_wait_window "^$TITLE\$" 30)
    [ -n "$WINDOW" ] || fail "no window named \"$TITLE\" within 30 s: $(tr -d '\r' <"$GAME_DIR.out")"
    xdotool windowfocus --sync "$WINDOW" 2>/dev/null || note "could not confirm the keyboard focus"
}

# expect_game_shown: the scenario fails at once, saying how, when the game has ended or
# its window is gone.
expect_game_shown() {
    win_gone "$GAME_PID" "$WINDOW" "$GAME_DIR.out" && fail "$WIN_GONE"
    return 0
}

# expect_text ROW COLUMN COLOUR TEXT: the text cells show it in that colour index, within
# a few seconds (a key shows in the pass after the one it arrives in).
expect_text() {
    local shot=$WIN_WORK/shot.$BASHPID.ppm out=""
    for _ in $(seq 100); do
        expect_game_shown
        # (A window that went away while import looked at it can leave import waiting.)
        if timeout 10 import -silent -window "$WINDOW" "ppm:$shot" 2>/dev/null &&
            out=$("$CHECK" "$shot" "$1" "$2" "$3" "$4"); then
            note "saw \"$4\" at row $1, column $2 after $(($(now_ms) - STARTED_MS)) ms"
            return 0
        fi
        sleep 0.05
    done
    echo "$out" | tail -n 20
    fail "expected \"$4\" in colour $3 at row $1, column $2; not seen in 100 screenshots"
}

# key KEY...: through XTEST to the focused window, as a keyboard types; each key waits for
# the picture of the one before.
key() {
    local name
    for name in "$@"; do
        expect_game_shown
        xdotool key "$name" 2>/dev/null || fail "xdotool could not send $name"
        sleep 0.25
    done
}

# expect_exit [STATUS]: the game ends within 10 s, with STATUS when one is given.
expect_exit() {
    for _ in $(seq 100); do
        kill -0 "$GAME_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$GAME_PID" 2>/dev/null && fail "the game still runs 10 s after it was asked to end"
    wait "$GAME_PID"
    local status=$?
    [ -z "${1:-}" ] || [ "$status" -eq "$1" ] ||
        fail "expected exit status $1, saw $status: $(tr -d '\r' <"$GAME_DIR.out")"
    note "ended with status $status"
}

# The table a first start writes, saved again (names filled to 16) with SLOW on line 33.
saved_file_with_speed() {
    local score
    for score in $(seq 31 -1 16); do printf "'Qorvu!!!       \r\n%d\r\n" "$score"; done
    printf '0,-1,-1,%d,-1\r\n' "$1"
}

expect_file() {
    local file=$GAME_DIR/trevlo3.txt
    [ -f "$file" ] || fail "no trevlo3.txt; the folder holds: $(ls -A "$GAME_DIR")"
    cmp -s "$1" "$file" || fail "trevlo3.txt ($(stat -c %s "$file") bytes) is not the expected $(stat -c %s "$1") bytes: $(od -c "$file" | tail -n 3)"
    note "trevlo3.txt is the expected $(stat -c %s "$file") bytes"
}

title_options_and_f12() {
    local window_conf
    window_conf="$(win_folder AppData)/trevlo3/window.conf"
    rm -f "$window_conf"
    start_game "$(mktemp -d "$WIN_WORK/game.XXXXXX")"
    expect_text 9 29 $WHITE "$TITLE"
    echo "start-up: the title $(($(now_ms) - STARTED_MS)) ms after starting trevlo3.exe (wine starting too)"
    expect_text 11 29 $WHITE "-> Play Game  "
    key Down Down
    expect_text 11 29 $WHITE "-> Options    "
    key Return
    expect_text 9 29 $WHITE "Trevlo 3: Options"
    expect_text 11 29 $WHITE "Speed: -2000     "
    key Left
    expect_text 11 29 $WHITE "Speed: Full Speed"
    key Right Right
    expect_text 11 29 $WHITE "Speed: -4000     "
    key F12
    expect_exit 0
    saved_file_with_speed 4000 >"$WIN_WORK/expected.txt"
    [ "$(stat -c %s "$WIN_WORK/expected.txt")" -eq 369 ] || fail "the expected file is not 369 bytes"
    expect_file "$WIN_WORK/expected.txt"
    grep -q '^width 640$' "$window_conf" 2>/dev/null ||
        fail "no window.conf of a 640x480 window in %APPDATA%\\trevlo3: $(cat "$window_conf" 2>&1)"
    note "the window is remembered in %APPDATA%\\trevlo3\\window.conf"
}

# After wine's first set-up: its server already runs, as once a player's first program
# has started it.
start_up_time() {
    wineserver -p 30 # stays 30 s after its last program
    "$WINE" wineboot >/dev/null 2>&1
    start_game "$(mktemp -d "$WIN_WORK/game.XXXXXX")"
    expect_text 9 29 $WHITE "$TITLE"
    local took=$(($(now_ms) - STARTED_MS))
    echo "start-up: the title $took ms after starting trevlo3.exe, wine set up (target $START_TARGET_MS ms)"
    key F12
    expect_exit 0
    [ "$took" -le "$START_TARGET_MS" ] || fail "the title took $took ms, more than $START_TARGET_MS"
}

the_close_button_saves() {
    start_game "$(mktemp -d "$WIN_WORK/game.XXXXXX")"
    expect_text 11 29 $WHITE "-> Play Game  "
    python3 "$WIN_ROOT/tests/support/close_request.py" "$WINDOW" || fail "no WM_DELETE_WINDOW sent"
    expect_exit 0
    saved_file_with_speed 2000 >"$WIN_WORK/expected.txt"
    expect_file "$WIN_WORK/expected.txt"
}

# Logging off: Windows asks the window (WM_QUERYENDSESSION), then ends the session
# (WM_ENDSESSION); the game saves and ends.
the_end_of_the_session_saves() {
    start_game "$(mktemp -d "$WIN_WORK/game.XXXXXX")"
    expect_text 11 29 $WHITE "-> Play Game  "
    "$WINE" "$END_SESSION" >"$WIN_WORK/end_session.out" 2>&1 ||
        fail "end_session.exe: $(cat "$WIN_WORK/end_session.out")"
    expect_exit # its status says nothing: the session ends
    saved_file_with_speed 2000 >"$WIN_WORK/expected.txt"
    expect_file "$WIN_WORK/expected.txt"
}

# Another program holds trevlo3.txt, shared with nobody: the game cannot read it, plays with
# the defaults, and at the end leaves it as it was and says why.
a_held_file_is_kept() {
    local dir
    dir=$(mktemp -d "$WIN_WORK/game.XXXXXX")
    printf 'Somebody\r\n900\r\nkept as it is\r\n' >"$dir/trevlo3.txt"
    cp "$dir/trevlo3.txt" "$WIN_WORK/expected.txt"
    mkfifo "$WIN_WORK/hold.in"
    (cd "$dir" && exec "$WINE" "$HOLD_FILE" trevlo3.txt) <"$WIN_WORK/hold.in" >"$WIN_WORK/hold.out" 2>&1 &
    local holder=$!
    exec {hold}>"$WIN_WORK/hold.in"
    for _ in $(seq 100); do
        grep -q held "$WIN_WORK/hold.out" 2>/dev/null && break
        sleep 0.1
    done
    grep -q held "$WIN_WORK/hold.out" || fail "hold_file.exe did not take the file: $(cat "$WIN_WORK/hold.out")"
    start_game "$dir"
    expect_text 11 29 $WHITE "-> Play Game  "
    key F12
    expect_exit 0
    exec {hold}>&-
    wait "$holder"
    expect_file "$WIN_WORK/expected.txt"
    local said
    said=$(tr -d '\r' <"$GAME_DIR.out" | grep 'cannot save')
    [[ $said == "trevlo3: cannot save "*'trevlo3.txt: it could not be read at start-up (Permission denied); it is kept as it was' ]] ||
        fail "expected the line on why the file was not saved, saw: $(tr -d '\r' <"$GAME_DIR.out")"
    note "said: $said"
}

# A windowed program still answers --help and --version where it was started from.
help_and_version_are_printed() {
    local printed
    printed=$("$WINE" "$GAME" --version 2>&1 | tr -d '\r')
    local version
    version=$(sed -n 's/^project(trevlo3 VERSION \([0-9.]*\).*/\1/p' "$WIN_ROOT/CMakeLists.txt")
    [[ $printed == *"$version"* ]] || fail "--version printed: $printed"
    note "--version: $(echo "$printed" | head -n 1)"
    printed=$("$WINE" "$GAME" --help 2>&1 | tr -d '\r')
    [[ $printed == "Usage: trevlo3 "* ]] || fail "--help printed: $printed"
    # The Windows help names the Windows places and ends, not the Linux ones.
    for words in '%APPDATA%\trevlo3' 'Pictures\trevlo3' 'Ctrl+Break' 'Alt+F4'; do
        [[ $printed == *"$words"* ]] || fail "--help does not name $words: $printed"
    done
    [[ $printed != *SIGINT* && $printed != *XDG_* ]] || fail "--help names Linux's places: $printed"
    # --where joins the folder and the file with one kind of separator.
    printed=$(cd "$WIN_WORK" && "$WINE" "$GAME" --where 2>&1 | tr -d '\r')
    [[ $printed == *'\trevlo3.txt' && $printed != */* ]] || fail "--where printed: $printed"
    note "--where: $printed"
    # An unknown option: one line naming it, status 2.
    printed=$("$WINE" "$GAME" --bogus 2>&1 | tr -d '\r')
    [[ $printed == "trevlo3: unknown option '--bogus'; trevlo3 --help lists the options" ]] ||
        fail "--bogus printed: $printed"
}

win_start_display 1024x768
win_prefix_ready
run_scenario "--help and --version print where it was started" help_and_version_are_printed
run_scenario "the title, Down Down Enter to the options, the speed, F12 saves it" title_options_and_f12
run_scenario "the title shows within 2 s once wine is set up" start_up_time
run_scenario "the close button saves" the_close_button_saves
run_scenario "logging off saves" the_end_of_the_session_saves
run_scenario "a file another program holds is kept byte for byte" a_held_file_is_kept

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
