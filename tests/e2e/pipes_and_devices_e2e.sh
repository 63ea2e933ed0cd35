# Nothing the game opens can block it: a pipe or a device as trevlo3.txt or as window.conf,
# and the window still opens within a second, F12 and SIGTERM end it within a second and the
# file is kept; a playback whose recording ends early says so with status 1, as the replay does.
# Usage: bash tests/e2e/pipes_and_devices_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

WHITE=15

now() { date +%s.%N; }

# start_game_timed DIR: starts the game there; fails unless its window shows within a second
# (e2e tests run one at a time, so the X server has nothing else to do).
start_game_timed() {
    local started seconds
    started=$(now)
    start_game_in "$1"
    seconds=$(awk -v a="$started" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }')
    note "the window showed after $seconds s"
    awk -v s="$seconds" 'BEGIN { exit !(s < 1) }' || fail "the window took $seconds s to show"
}

# end_with HOW: F12 or SIGTERM; the game must end with status 0 within a second.
end_with() {
    case $1 in
    F12) press F12 ;;
    SIGTERM) kill -TERM "$GAME_PID" ;;
    esac
    expect_exit 0 1
}

# A trevlo3.txt that is a pipe nobody writes to, or a device: the game plays with the
# defaults and keeps it.
unusual_settings_file() {
    local kind=$1 how=$2 dir
    start_display 1024x768
    dir=$(mktemp -d "$E2E_WORK/game.XXXXXX")
    case $kind in
    pipe) mkfifo "$dir/trevlo3.txt" ;;
    device) ln -s /dev/zero "$dir/trevlo3.txt" ;;
    esac
    start_game_timed "$dir"
    expect_text 11 29 $WHITE "-> Play Game  "
    end_with "$how"
    case $kind in
    pipe) [ -p "$dir/trevlo3.txt" ] || fail "the pipe was replaced" ;;
    device) [ "$(readlink "$dir/trevlo3.txt")" = /dev/zero ] || fail "the link was replaced" ;;
    esac
    # The line names the file the name finally stands for.
    grep -q "^trevlo3: cannot save .*: it is not a regular file$" "$dir.stderr" ||
        fail "stderr: $(cat "$dir.stderr")"
    note "kept, and said: $(cat "$dir.stderr")"
}

# A window.conf that is a pipe or a device: the window opens at its default size.
unusual_window_conf() {
    local kind=$1 how=$2 dir
    start_display 1024x768
    dir=$(mktemp -d "$E2E_WORK/game.XXXXXX")
    GAME_CONFIG=$dir.config
    mkdir -p "$GAME_CONFIG/trevlo3"
    case $kind in
    pipe) mkfifo "$GAME_CONFIG/trevlo3/window.conf" ;;
    device) ln -s /dev/zero "$GAME_CONFIG/trevlo3/window.conf" ;;
    esac
    start_game_timed "$dir"
    expect_text 11 29 $WHITE "-> Play Game  "
    end_with "$how"
    expect_settings_file saved_settings_file 369
}

settings_pipe_f12() { unusual_settings_file pipe F12; }
settings_pipe_sigterm() { unusual_settings_file pipe SIGTERM; }
settings_device_f12() { unusual_settings_file device F12; }
settings_device_sigterm() { unusual_settings_file device SIGTERM; }
window_conf_pipe_f12() { unusual_window_conf pipe F12; }
window_conf_pipe_sigterm() { unusual_window_conf pipe SIGTERM; }
window_conf_device_f12() { unusual_window_conf device F12; }
window_conf_device_sigterm() { unusual_window_conf device SIGTERM; }

# A recording whose end line names more polls than the run makes: the menu's Esc Esc ends
# the run at poll 4, the recording claims 30.
a_playback_that_ends_early_says_so() {
    start_display 1024x768
    local dir
    dir=$(mktemp -d "$E2E_WORK/early.XXXXXX")
    printf 'trevlo3 recording 1\nsettings none\nclock 3600.5\nkey 2 Esc\nkey 3 Esc\nend 30\n' \
        >"$dir.rec"
    # Over so soon that the window may be gone before anyone looks for it.
    local status=0 said
    (cd "$dir" && exec env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 XDG_CONFIG_HOME="$dir.config" \
        timeout 10 "$GAME" --play "$dir.rec") 2>"$dir.stderr" || status=$?
    [ "$status" -eq 1 ] || fail "expected status 1, saw $status; stderr: $(cat "$dir.stderr")"
    said=$(cat "$dir.stderr")
    [ "$said" = "trevlo3: $dir.rec: the playback ended after key poll 4, the recorded run after 30: the recording was made by another version of the game" ] ||
        fail "stderr: $said"
    note "said: $said"
}

run_scenario "a pipe as trevlo3.txt, then F12" settings_pipe_f12
run_scenario "a pipe as trevlo3.txt, then SIGTERM" settings_pipe_sigterm
run_scenario "a device as trevlo3.txt, then F12" settings_device_f12
run_scenario "a device as trevlo3.txt, then SIGTERM" settings_device_sigterm
run_scenario "a pipe as window.conf, then F12" window_conf_pipe_f12
run_scenario "a pipe as window.conf, then SIGTERM" window_conf_pipe_sigterm
run_scenario "a device as window.conf, then F12" window_conf_device_f12
run_scenario "a device as window.conf, then SIGTERM" window_conf_device_sigterm
run_scenario "a playback that ends early says so" a_playback_that_ends_early_says_so
e2e_summary
