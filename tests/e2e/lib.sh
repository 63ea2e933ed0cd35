# Shared helpers for the window tests: a private X server (Xvfb), the game in a
# fresh empty folder, keys through xdotool, screenshots checked cell by cell.
#
# Source it with the build folder as $1. Each scenario runs in its own subshell
# through run_scenario; a failed check prints what it expected and what it saw
# and ends that scenario with status 1.

set -u

E2E_BUILD=$(cd "${1:?usage: bash SCRIPT BUILD_DIR}" && pwd)
GAME=$E2E_BUILD/trevlo3
CHECK=$E2E_BUILD/screen_text_check
E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/trevlo3-e2e.XXXXXX")
# Screenshots of failed checks are kept here for a look afterwards.
E2E_ARTIFACTS=$E2E_BUILD/e2e-artifacts/$(basename "$0" .sh)
rm -rf "$E2E_ARTIFACTS"
TITLE="Trevlo 3: Vembrolaxis"
# How many cells of a game's prompt may differ: the tokens, bonuses and helicopters of a
# game seeded by the clock are drawn after the prompt and can park over it for good. Of
# the 26 cells of "< Press [Space] to Start >" more than six have been seen covered.
COVERED=6
START_COVERED=10
# shellcheck source=tests/support/xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"

XVFB_PID=""
GAME_PID=""
HELD_PID=""
HELD_KEY=""
GAME_DIR=""
WINDOW=""
SCENARIO=""
SCENARIO_SHELL=""
SHOT_COUNT=0
# Arguments for the game, and its config folder (window.conf); each game gets a fresh
# one of its own unless a test names one, so no test reads the developer's. So does its
# home folder (GAME_HOME), where screenshots go: the developer's pictures stay theirs.
GAME_ARGS=()
GAME_CONFIG=""
GAME_HOME=""

e2e_cleanup() { rm -rf "$E2E_WORK"; }
trap e2e_cleanup EXIT

for tool in Xvfb xset xdotool xdpyinfo xwininfo import convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAIL: $tool is missing (tools/install-deps.sh test installs it)" >&2
        exit 1
    fi
done
for program in "$GAME" "$CHECK"; do
    if [ ! -x "$program" ]; then
        echo "FAIL: $program is not built" >&2
        exit 1
    fi
done

fail() {
    echo "FAIL [$SCENARIO]: $*" >&2
    exit 1
}

skip() {
    echo "SKIP [$SCENARIO]: $*"
    exit 77
}

note() { echo "  [$SCENARIO] $*"; }

# Ends what this scenario started: the game (if it still runs) and its X server.
scenario_cleanup() {
    release_key
    if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
        kill -KILL "$GAME_PID" 2>/dev/null
        wait "$GAME_PID" 2>/dev/null
    fi
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
}

E2E_PASSED=0
E2E_FAILED=0
E2E_SKIPPED=0

# run_scenario NAME FUNCTION: runs FUNCTION in a subshell with its own cleanup.
run_scenario() {
    echo "--- $1"
    (
        # shellcheck disable=SC2030 # each scenario names itself in its own subshell
        SCENARIO=$1
        # shellcheck disable=SC2030 # the game's parent, which alone learns its exit status
        SCENARIO_SHELL=$BASHPID
        trap scenario_cleanup EXIT
        "$2"
    )
    case $? in
    0)
        echo "PASS [$1]"
        E2E_PASSED=$((E2E_PASSED + 1))
        ;;
    77) E2E_SKIPPED=$((E2E_SKIPPED + 1)) ;;
    *)
        echo "FAIL [$1]"
        E2E_FAILED=$((E2E_FAILED + 1))
        ;;
    esac
}

# Prints the closing count and gives the script's exit status.
e2e_summary() {
    echo "$E2E_PASSED passed, $E2E_FAILED failed, $E2E_SKIPPED skipped"
    [ "$E2E_FAILED" -eq 0 ]
}

# start_display [WIDTHxHEIGHT]: a private X server (tests/support/xvfb.sh).
start_display() {
    start_xvfb "${1:-1024x768}" "$E2E_WORK/xvfb.$BASHPID" || fail "$XVFB_ERROR"
}

# Starts the game in a fresh empty folder and finds its window.
start_game() {
    start_game_in "$(mktemp -d "$E2E_WORK/game.XXXXXX")"
}

# start_game_in DIR: the same in a folder of the test's own, which may already
# hold a trevlo3.txt.
start_game_in() {
    GAME_DIR=$1
    (cd "$GAME_DIR" && exec env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 \
        HOME="${GAME_HOME:-$GAME_DIR.home}" XDG_CONFIG_HOME="${GAME_CONFIG:-$GAME_DIR.config}" \
        "$GAME" ${GAME_ARGS[@]+"${GAME_ARGS[@]}"}) \
        >"$GAME_DIR.stdout" 2>"$GAME_DIR.stderr" &
    GAME_PID=$!
    WINDOW=$(timeout 10 xdotool search --sync --name "^$TITLE\$" 2>/dev/null | head -n 1)
    if [ -z "$WINDOW" ]; then
        kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before showing a window: $(cat "$GAME_DIR.stderr")"
        fail "no window named \"$TITLE\" within 10 s"
    fi
    # No window manager runs: give the window the keyboard ourselves.
    timeout 5 xdotool windowfocus --sync "$WINDOW" >/dev/null 2>&1 ||
        note "could not confirm the keyboard focus; keys may still arrive"
}

# A small window manager (openbox) on the display, for the tests that need one:
# the keyboard focus moving between windows, a fullscreen window.
start_window_manager() {
    command -v openbox >/dev/null 2>&1 || fail "openbox is missing (tools/install-deps.sh test installs it)"
    # Named before the background start: there $BASHPID would be openbox's own shell.
    local log=$E2E_WORK/openbox.$BASHPID.log i
    openbox --sm-disable >"$log" 2>&1 &
    local openbox=$!
    # A busy machine may take seconds to start it; one that died is said at once.
    for i in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        kill -0 "$openbox" 2>/dev/null || break
        sleep 0.1
    done
    fail "openbox did not start: $(cat "$log")"
}

# start_fullscreen WIDTHxHEIGHT: a screen of that size with a window manager, and the
# game on it fullscreen, its menu shown.
start_fullscreen() {
    start_display "$1"
    start_window_manager
    GAME_ARGS=(--fullscreen)
    start_game
    expect_window_size "${1%x*}" "${1#*x}"
    expect_text 9 29 15 "$TITLE" 3
}

# game_runs: the game's process is there and not a zombie (a game killed but not yet
# waited for by the scenario's shell still answers kill -0).
game_runs() {
    kill -0 "$GAME_PID" 2>/dev/null || return 1
    local stat
    stat=$(cat "/proc/$GAME_PID/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

# game_gone: true when the game no longer runs or its window went away; GONE then
# says what happened. Inside a command substitution the game is no child of the
# shell, which cannot learn its exit status.
game_gone() {
    GONE=""
    if [ -n "$GAME_PID" ] && ! game_runs; then
        local status="not known here"
        # shellcheck disable=SC2031 # set in the scenario's subshell, where this runs
        if [ "$BASHPID" = "$SCENARIO_SHELL" ]; then
            wait "$GAME_PID" 2>/dev/null
            status=$?
        fi
        GONE="the game has ended (exit status $status)"
    elif [ -n "$WINDOW" ] && ! xwininfo -id "$WINDOW" >/dev/null 2>&1; then
        GONE="the game's window is gone, though the game still runs"
    else
        return 1
    fi
    if [ -n "$GAME_DIR" ] && [ -s "$GAME_DIR.stderr" ]; then
        GONE="$GONE; the end of its stderr: $(tail -n 5 "$GAME_DIR.stderr")"
    fi
    return 0
}

# expect_game_shown: the scenario fails at once when the game has gone, rather than
# look at a window that is no more until its waits run out. Every look and key checks.
expect_game_shown() {
    game_gone || return 0
    fail "$GONE"
}

# press KEY...: keys as xdotool names them (Down, Escape, F12, alt+Return).
press() {
    expect_game_shown
    xdotool key --delay 60 "$@" || fail "xdotool could not send: $*"
}

# type_text TEXT: the characters typed, as xdotool types them.
type_text() {
    expect_game_shown
    xdotool type --delay 80 "$1" || fail "xdotool could not type: $1"
}

# hold_key KEY: KEY held as a player holds it, until release_key: pressed, and from
# 660 ms on again 25 times a second, as the desktop repeats a held key. The test sends
# the repeats itself (the X server's repeat is off, tests/support/xvfb.sh); they stop
# with the game.
hold_key() {
    expect_game_shown
    local repeats
    repeats=$(printf "$1 %.0s" $(seq 25))
    (
        # Let go at once, not after the second of keys on its way.
        trap 'kill "$sender" 2>/dev/null; exit 0' TERM
        xdotool key "$1"
        sleep 0.66 &
        sender=$!
        wait "$sender"
        while kill -0 "$GAME_PID" 2>/dev/null; do
            # shellcheck disable=SC2086 # a second of repeats, one word each
            xdotool key --delay 40 $repeats 2>/dev/null &
            sender=$!
            wait "$sender" || break
        done
    ) &
    HELD_PID=$!
    HELD_KEY=$1
}

# release_key: the key held by hold_key let go.
release_key() {
    [ -n "$HELD_PID" ] || return 0
    kill "$HELD_PID" 2>/dev/null
    wait "$HELD_PID" 2>/dev/null
    HELD_PID=""
    # A repeat cut short between its press and its release leaves the key down.
    xdotool keyup "$HELD_KEY" 2>/dev/null
}

# screenshot NAME: the window's inside as a binary PPM; prints its path. It fails, saying
# so, when the game has gone.
screenshot() {
    if game_gone; then
        echo "no screenshot: $GONE" >&2
        return 1
    fi
    SHOT_COUNT=$((SHOT_COUNT + 1))
    local shot=$E2E_WORK/$1.$BASHPID.$SHOT_COUNT.ppm
    # A window that went away while import looked at it can leave import waiting
    # for a click that never comes: such a look fails instead.
    timeout 10 import -silent -window "$WINDOW" "ppm:$shot" 2>/dev/null || return 1
    echo "$shot"
}

keep_for_inspection() {
    mkdir -p "$E2E_ARTIFACTS"
    local name
    name=$E2E_ARTIFACTS/$(echo "$SCENARIO-$2" | tr -c 'A-Za-z0-9_.\n-' '_').png
    convert "$1" "$name" 2>/dev/null && echo "  screenshot kept: $name" >&2
}

# expect_text ROW COLUMN COLOUR TEXT [ALLOWED]: the text shows there in that
# colour. Rain drawn after the title can nick it for one pass, so a few
# screenshots are tried. In a game, tokens drawn after the prompt may cover a few
# of its cells for good: ALLOWED cells may then differ.
expect_text() {
    local row=$1 column=$2 colour=$3 text=$4 allowed=${5:-0} shot="" out="" i
    for i in $(seq 40); do
        expect_game_shown
        shot=$(screenshot text 2>/dev/null) || { sleep 0.1; continue; }
        if out=$("$CHECK" "$shot" "$row" "$column" "$colour" "$text" "$allowed"); then
            note "saw \"$text\" at row $row, column $column ($(echo "$out" | tail -n 1 | cut -d';' -f2-))"
            return 0
        fi
        sleep 0.1
    done
    echo "$out" >&2
    [ -n "$shot" ] && keep_for_inspection "$shot" "row$row-col$column"
    fail "expected \"$text\" in colour $colour at row $row, column $column; not seen in 40 screenshots"
}

# wait_for_file FILE: true once FILE holds something (a screenshot the game writes on a
# key), within 3 s.
wait_for_file() {
    local i
    for i in $(seq 30); do
        expect_game_shown
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# expect_window_size WIDTH HEIGHT: the inside of the game's window.
expect_window_size() {
    local w="" h="" i
    # The window manager may still be making it so (fullscreen, a resize) on a busy machine.
    for i in $(seq 50); do
        expect_game_shown
        w=$(xwininfo -id "$WINDOW" 2>/dev/null | awk '/Width:/ {print $2}')
        h=$(xwininfo -id "$WINDOW" 2>/dev/null | awk '/Height:/ {print $2}')
        [ "$w" = "$1" ] && [ "$h" = "$2" ] && break
        sleep 0.1
    done
    if [ "$w" != "$1" ] || [ "$h" != "$2" ]; then
        fail "expected a window of $1x$2, saw ${w}x$h within 5 s"
    fi
    note "window is $1x$2"
}

# expect_exit STATUS SECONDS: the game ends with STATUS within SECONDS.
expect_exit() {
    local want=$1 seconds=$2 tenths=0 status
    while [ "$tenths" -lt $((seconds * 10)) ] && kill -0 "$GAME_PID" 2>/dev/null; do
        sleep 0.1
        tenths=$((tenths + 1))
    done
    if kill -0 "$GAME_PID" 2>/dev/null; then
        fail "expected the game to end within $seconds s; it still runs"
    fi
    wait "$GAME_PID"
    status=$?
    GAME_PID=""
    [ "$status" -eq "$want" ] || fail "expected exit status $want, saw $status; stderr: $(cat "$GAME_DIR.stderr")"
    note "ended with status $status"
}

# The settings file as a first start writes it: names of 9 characters.
default_settings_file() {
    local score
    for score in $(seq 31 -1 16); do printf "'Qorvu!!!\r\n%d\r\n" "$score"; done
    printf '0,-1,-1,2000,-1\r\n'
}

# The same table saved again: every name filled with blanks to 16 characters.
saved_settings_file() {
    local score
    for score in $(seq 31 -1 16); do printf "'Qorvu!!!       \r\n%d\r\n" "$score"; done
    printf '0,-1,-1,2000,-1\r\n'
}

# expect_settings_file GENERATOR BYTES: trevlo3.txt in the game's folder is
# exactly what GENERATOR prints, BYTES long.
expect_settings_file() {
    local generator=$1 bytes=$2 file=$GAME_DIR/trevlo3.txt expected
    expected=$E2E_WORK/expected.$BASHPID.txt
    "$generator" >"$expected"
    [ "$(wc -c <"$expected")" -eq "$bytes" ] || fail "the expected file is not $bytes bytes (test fault)"
    [ -f "$file" ] || fail "expected $file to exist; the folder holds: $(ls -A "$GAME_DIR")"
    if ! cmp -s "$expected" "$file"; then
        echo "expected ($bytes bytes):" >&2
        od -c "$expected" | head -n 8 >&2
        echo "seen ($(wc -c <"$file") bytes):" >&2
        od -c "$file" | head -n 8 >&2
        fail "trevlo3.txt differs from the expected $bytes bytes"
    fi
    note "trevlo3.txt is the expected $bytes bytes"
}

# Asks the window to close as a window manager's close button does: the
# WM_DELETE_WINDOW message of the WM_PROTOCOLS the window takes part in.
# (xdotool's windowclose destroys the window instead, which no user can do.)
send_close_request() {
    python3 "$(dirname "${BASH_SOURCE[0]}")/../support/close_request.py" "$WINDOW"
}

# text_shown ROW COLUMN COLOUR TEXT [ALLOWED]: one screenshot; true if the text
# shows there (no failure otherwise, unless the game has gone).
text_shown() {
    local shot
    expect_game_shown
    shot=$(screenshot look) || return 1
    text_in "$shot" "$@"
}

# text_in SHOT ROW COLUMN COLOUR TEXT [ALLOWED]: the same check on a screenshot taken,
# to look at one picture more than one way.
text_in() {
    "$CHECK" "$1" "$2" "$3" "$4" "$5" "${6:-0}" >/dev/null
}

# colour_shown R,G,B: one screenshot; true if some pixel has that colour.
colour_shown() {
    local shot
    expect_game_shown
    shot=$(screenshot colour) || return 1
    convert "$shot" -format %c histogram:info:- 2>/dev/null | grep -q "($1)"
}

# expect_colour NAME R,G,B SECONDS: the colour shows within SECONDS.
expect_colour() {
    local tenths=0
    while [ "$tenths" -lt $(($3 * 10)) ]; do
        if colour_shown "$2"; then
            note "saw $1 ($2)"
            return 0
        fi
        sleep 0.2
        tenths=$((tenths + 2))
    done
    fail "expected $1 ($2) on the screen within $3 s"
}

# expect_valid_settings_file: trevlo3.txt is a whole file of 33 lines ending in
# CR LF: sixteen 16-character names with their scores, and five settings.
expect_valid_settings_file() {
    local file=$GAME_DIR/trevlo3.txt
    [ -f "$file" ] || fail "expected $file to exist"
    python3 - "$file" <<'PYTHON' || fail "trevlo3.txt is not a whole, valid file"
import re, sys
data = open(sys.argv[1], "rb").read()
if not data.endswith(b"\r\n"):
    sys.exit("it does not end in CR LF")
lines = data[:-2].split(b"\r\n")
if len(lines) != 33:
    sys.exit("%d lines, not 33" % len(lines))
for i in range(16):
    if len(lines[2 * i]) != 16:
        sys.exit("name %d is %d characters" % (i + 1, len(lines[2 * i])))
    if not re.fullmatch(rb"-?\d+", lines[2 * i + 1]):
        sys.exit("score %d is %r" % (i + 1, lines[2 * i + 1]))
if not re.fullmatch(rb"-?\d+(,-?\d+){4}", lines[32]):
    sys.exit("settings line %r" % lines[32])
PYTHON
    note "trevlo3.txt is whole and valid ($(wc -c <"$file") bytes)"
}

# A table anyone beats: a game given up at once, with 0 points, enters it. It is written as
# the game writes it (names of 16), so a save over it keeps no trevlo3.txt.old beside it.
low_table() {
    local i
    for i in $(seq 16); do printf 'Low             \r\n-5\r\n'; done
    printf '0,-1,-1,2000,-1\r\n'
}

# A game given up at once over the low table: its score enters the table, and the
# name entry shows "Bob" typed but not yet stored.
start_name_entry_typing_bob() {
    start_display 1024x768
    GAME_DIR=$(mktemp -d "$E2E_WORK/game.XXXXXX")
    low_table >"$GAME_DIR/trevlo3.txt"
    start_game_in "$GAME_DIR"
    press Return
    expect_text 10 28 15 "< Press [Space] to Start >" $START_COVERED
    press Escape Escape
    expect_text 9 29 15 "Trevlo 3: High Score!"
    type_text "Bob"
    expect_text 11 29 15 "-> Bob "
}

# The same table saved again.
low_table_saved() {
    local i
    for i in $(seq 16); do printf 'Low             \r\n-5\r\n'; done
    printf '0,-1,-1,2000,-1\r\n'
}
