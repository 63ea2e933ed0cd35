# Every way the program can end saves, in a real window: SIGHUP in the menu, a game and the
# name entry; the X server killed, the client killed and the window destroyed from outside;
# a file size limit of 0; F12 and SIGTERM while a slow file is being read. Each checks the
# file's bytes after the run and what was said on stderr.
# Usage: bash tests/e2e/file_ends_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

WHITE=15
SHIM=$E2E_BUILD/fault_shim.so

# expect_stderr TEXT: the game said exactly this on stderr (one line each), or nothing for "".
expect_stderr() {
    local seen
    seen=$(cat "$GAME_DIR.stderr")
    [ "$seen" = "$1" ] || fail "expected on stderr: \"$1\"; saw: \"$seen\""
    note "stderr: \"${1:-nothing}\""
}

expect_no_temporaries() {
    local left
    left=$(find "$GAME_DIR" -name 'trevlo3.txt.tmp-*' | head -n 1)
    [ -z "$left" ] || fail "a temporary file was left: $left"
}

start_a_running_game() {
    start_display 1024x768
    start_game
    press Return
    expect_text 10 28 $WHITE "< Press [Space] to Start >" $START_COVERED
    press space Right
    sleep 1
}

sighup_in_the_menu() {
    start_display 1024x768
    start_game
    expect_text 11 29 $WHITE "-> Play Game  "
    kill -HUP "$GAME_PID"
    expect_exit 0 3
    expect_settings_file saved_settings_file 369
    expect_stderr ""
}

sighup_in_a_game() {
    start_a_running_game
    kill -HUP "$GAME_PID"
    expect_exit 0 3
    expect_settings_file saved_settings_file 369
    expect_stderr ""
}

sighup_in_the_name_entry() {
    start_name_entry_typing_bob
    kill -HUP "$GAME_PID"
    expect_exit 0 3
    # The entry was not finished: the table is saved as it was before it.
    expect_settings_file low_table_saved 369
    expect_stderr ""
}

the_x_server_killed_under_a_running_game() {
    start_a_running_game
    kill -KILL "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
    expect_exit 1 3
    expect_settings_file saved_settings_file 369
    expect_stderr "trevlo3: the connection to the display was lost"
}

the_client_killed_by_the_x_server() {
    start_a_running_game
    xdotool windowkill "$WINDOW"
    expect_exit 1 3
    expect_settings_file saved_settings_file 369
    expect_stderr "trevlo3: the connection to the display was lost"
}

the_window_destroyed_from_outside() {
    start_a_running_game
    # xdotool's windowclose destroys the window under the game.
    xdotool windowclose "$WINDOW"
    expect_exit 1 3
    expect_settings_file saved_settings_file 369
    local seen
    seen=$(cat "$GAME_DIR.stderr")
    case $seen in
    "trevlo3: the window was lost (X error: BadWindow"*) ;;
    *) fail "expected one line \"trevlo3: the window was lost (X error: BadWindow ...)\"; saw: \"$seen\"" ;;
    esac
    [ "$(wc -l <"$GAME_DIR.stderr")" -eq 1 ] || fail "more than one line on stderr: $seen"
    note "stderr: \"$seen\""
}

# start_limited_game DIR: the game with a file size limit of 0. Its stderr goes through a
# pipe to a process without the limit, which a file of its own could not hold.
start_limited_game() {
    GAME_DIR=$1
    (cd "$GAME_DIR" && ulimit -f 0 && exec env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 \
        XDG_CONFIG_HOME="$GAME_DIR.config" "$GAME") \
        2> >(cat >"$GAME_DIR.stderr") >/dev/null &
    GAME_PID=$!
    WINDOW=$(timeout 10 xdotool search --sync --name "^$TITLE\$" 2>/dev/null | head -n 1)
    [ -n "$WINDOW" ] || fail "no window within 10 s: $(cat "$GAME_DIR.stderr")"
    timeout 5 xdotool windowfocus --sync "$WINDOW" >/dev/null 2>&1 || true
}

a_file_size_limit_of_zero() {
    start_display 1024x768
    local dir line
    # A first start: the defaults cannot be written, and no 0-byte file is left.
    dir=$(mktemp -d "$E2E_WORK/game.XXXXXX")
    start_limited_game "$dir"
    expect_text 11 29 $WHITE "-> Play Game  "
    press F12
    expect_exit 0 3
    sleep 0.2 # the pipe's reader writes the last line
    line="trevlo3: cannot save $(cd "$dir" && pwd -P)/trevlo3.txt: File too large"
    expect_stderr "$line
$line"
    [ ! -e "$dir/trevlo3.txt" ] || fail "a trevlo3.txt was left: $(wc -c <"$dir/trevlo3.txt") bytes"
    expect_no_temporaries
    # With a file: it stays as it was.
    dir=$(mktemp -d "$E2E_WORK/game.XXXXXX")
    low_table >"$dir/trevlo3.txt"
    start_limited_game "$dir"
    expect_text 11 29 $WHITE "-> Play Game  "
    kill -TERM "$GAME_PID"
    expect_exit 0 3
    sleep 0.2
    expect_stderr "trevlo3: cannot save $(cd "$dir" && pwd -P)/trevlo3.txt: File too large"
    expect_settings_file low_table 369
    expect_no_temporaries
}

# start_slow_load DIR: the game reading a 40 MB trevlo3.txt of zeros (one line, no line end)
# 4 KB every 2 ms, which would take 40 s.
start_slow_load() {
    [ -f "$SHIM" ] || fail "$SHIM is not built"
    GAME_DIR=$1
    truncate -s 40M "$GAME_DIR/trevlo3.txt"
    (cd "$GAME_DIR" && exec env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 LD_PRELOAD="$SHIM" \
        XDG_CONFIG_HOME="$GAME_DIR.config" TREVLO3_FAULT_READ_SLOW_US=2000 "$GAME") >"$GAME_DIR.stdout" 2>"$GAME_DIR.stderr" &
    GAME_PID=$!
    WINDOW=$(timeout 10 xdotool search --sync --name "^$TITLE\$" 2>/dev/null | head -n 1)
    [ -n "$WINDOW" ] || fail "no window within 10 s: $(cat "$GAME_DIR.stderr")"
    timeout 5 xdotool windowfocus --sync "$WINDOW" >/dev/null 2>&1 || true
    sleep 0.5
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended by itself during the load"
}

expect_untouched_zeros() {
    [ "$(wc -c <"$GAME_DIR/trevlo3.txt")" -eq 41943040 ] || fail "trevlo3.txt changed its size"
    cmp -s -n 41943040 "$GAME_DIR/trevlo3.txt" /dev/zero || fail "trevlo3.txt changed"
    note "trevlo3.txt is the 40 MB it was"
}

# milliseconds_until_gone PID: how long the process takes to end (or become a zombie).
milliseconds_until_gone() {
    python3 - "$1" <<'PYTHON'
import os, sys, time
pid = int(sys.argv[1])
start = time.monotonic()
def gone():
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] in "ZX"
    except OSError:
        return True
os.kill(pid, 15)
while not gone() and time.monotonic() - start < 5:
    time.sleep(0.0002)
print("%.1f" % ((time.monotonic() - start) * 1000))
PYTHON
}

f12_and_sigterm_during_a_slow_load() {
    start_display 1024x768
    start_slow_load "$(mktemp -d "$E2E_WORK/game.XXXXXX")"
    press F12
    expect_exit 0 2
    expect_untouched_zeros
    expect_stderr ""

    # A game that waits for the load to finish takes seconds every time; on a busy machine
    # one that ends between two reads may still be descheduled past the bound now and
    # then (at a load of three runnable processes a core, 12 to 29 ms), so the best of
    # eight starts counts.
    local ms tries=()
    for _ in 1 2 3 4 5 6 7 8; do
        start_slow_load "$(mktemp -d "$E2E_WORK/game.XXXXXX")"
        ms=$(milliseconds_until_gone "$GAME_PID")
        expect_exit 0 2
        expect_untouched_zeros
        expect_stderr ""
        tries+=("$ms")
        python3 -c "import sys; sys.exit(0 if float('$ms') < 10 else 1)" && break
    done
    note "SIGTERM during the load: ended after $ms ms (tries: ${tries[*]} ms)"
    python3 -c "import sys; sys.exit(0 if float('$ms') < 10 else 1)" ||
        fail "SIGTERM during the load took ${tries[*]} ms to end the game in eight starts"
}

run_scenario "SIGHUP in the menu saves and ends" sighup_in_the_menu
run_scenario "SIGHUP in a game saves and ends" sighup_in_a_game
run_scenario "SIGHUP in the name entry saves the table before it" sighup_in_the_name_entry
run_scenario "the X server killed under a running game" the_x_server_killed_under_a_running_game
run_scenario "the client killed by the X server" the_client_killed_by_the_x_server
run_scenario "the window destroyed from outside" the_window_destroyed_from_outside
run_scenario "a file size limit of 0" a_file_size_limit_of_zero
run_scenario "F12 and SIGTERM during a slow load" f12_and_sigterm_during_a_slow_load
e2e_summary
