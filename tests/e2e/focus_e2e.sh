# The pause while the window does not have the keyboard, under a window manager
# (openbox): a running game makes no progress while another window has the focus,
# goes on when it is back; the close button, SIGTERM and F12 still end it with the
# save; while it stands still its title ends in " (paused)" and a line over the picture
# says so, both gone with the keyboard back, never in the game's screenshot;
# --no-focus-pause plays on; a window that never had the focus never pauses.
# Usage: bash tests/e2e/focus_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

WHITE=15
OTHER_PID=""

# Another program's window takes the keyboard, as a player switching away does.
focus_another_window() {
    xmessage -name other "another program" &
    OTHER_PID=$!
    local other="" i
    for i in $(seq 50); do
        other=$(xdotool search --name '^other$' 2>/dev/null | head -n 1)
        [ -n "$other" ] && break
        sleep 0.1
    done
    [ -n "$other" ] || fail "the other window did not show"
    xdotool windowactivate --sync "$other" >/dev/null 2>&1 || fail "could not focus the other window"
    sleep 0.3
}

focus_the_game() {
    xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || fail "could not focus the game"
}

# send_f12_to_the_game: a press and release of F12 sent to the game's window itself
# (XSendEvent), while another window has the keyboard.
send_f12_to_the_game() {
    python3 "$(dirname "$0")/send_key_to_window.py" "$WINDOW" F12
}

polls_traced() { wc -l <"$GAME_DIR/state.jsonl"; }

# expect_it_plays WHEN: more than 20 polls in the next second.
expect_it_plays() {
    local polls_before
    polls_before=$(polls_traced)
    sleep 1
    [ "$(polls_traced)" -gt $((polls_before + 20)) ] ||
        fail "$1: the game stood still ($(($(polls_traced) - polls_before)) polls in a second)"
    note "$1: $(($(polls_traced) - polls_before)) polls in a second"
}

# The status line's text (row 1) in a screenshot.
status_line() {
    local shot
    shot=$(screenshot status) || return 1
    convert "$shot" -crop 640x16+0+0 +repage ppm:- 2>/dev/null | md5sum
}

start_display_and_window_manager() {
    start_display 1024x768
    start_window_manager
}

# start_a_running_game [OPTION]...: the game with its state trace, focused, playing.
start_a_running_game() {
    GAME_DIR=$(mktemp -d "$E2E_WORK/game.XXXXXX")
    GAME_ARGS=(--state "$GAME_DIR/state.jsonl" "$@")
    start_game_in "$GAME_DIR"
    focus_the_game
    expect_text 11 29 $WHITE "-> Play Game  "
    press Return
    expect_text 10 28 $WHITE "< Press [Space] to Start >" $START_COVERED
    press space Right
    sleep 1
}

a_game_without_the_focus_stands_still() {
    start_display_and_window_manager
    start_a_running_game
    focus_another_window
    local polls_before status_before
    polls_before=$(polls_traced)
    status_before=$(status_line)
    sleep 2
    [ "$(polls_traced)" -eq "$polls_before" ] ||
        fail "the game went on for $(($(polls_traced) - polls_before)) polls without the focus"
    [ "$(status_line)" = "$status_before" ] || fail "the status line changed without the focus"
    note "no poll and the same status line for two seconds without the focus"
    focus_the_game
    expect_it_plays "the focus back"
    # F12 while another window has the keyboard: sent to the game's window itself.
    focus_another_window
    send_f12_to_the_game || fail "could not send F12 to the game's window"
    expect_exit 0 3
    expect_valid_settings_file
}

PAUSE_ROW=15
PAUSE_COLUMN=17
PAUSE_NOTICE="Paused until this window has the keyboard again"

window_title() { xprop -id "$WINDOW" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^"]*"\(.*\)"$/\1/p'; }

# expect_title TITLE: the window's title, within 3 s.
expect_title() {
    local i
    for i in $(seq 30); do
        [ "$(window_title)" = "$1" ] && break
        sleep 0.1
    done
    [ "$(window_title)" = "$1" ] || fail "expected the title \"$1\", saw \"$(window_title)\""
    note "the title is \"$1\""
}

a_paused_game_says_so() {
    start_display_and_window_manager
    start_a_running_game
    expect_title "$TITLE"
    local shot i
    text_shown $PAUSE_ROW $PAUSE_COLUMN $WHITE "$PAUSE_NOTICE" && fail "the notice shows before the pause"
    focus_another_window
    expect_title "$TITLE (paused)"
    expect_text $PAUSE_ROW $PAUSE_COLUMN $WHITE "$PAUSE_NOTICE"
    # The game's screenshot, taken in the pause, is the game's own picture.
    python3 "$(dirname "$0")/send_key_to_window.py" "$WINDOW" Print || fail "could not send PrintScreen"
    shot=$GAME_DIR.home/Pictures/trevlo3/trevlo3-0001.png
    wait_for_file "$shot" ||
        fail "no screenshot written in the pause: $(cat "$GAME_DIR.stderr"; ls "$GAME_DIR")"
    sleep 0.2
    convert "$shot" "ppm:$E2E_WORK/paused-shot.ppm" || fail "the screenshot does not read"
    text_in "$E2E_WORK/paused-shot.ppm" $PAUSE_ROW $PAUSE_COLUMN $WHITE "$PAUSE_NOTICE" 8 &&
        fail "the notice is in the game's screenshot"
    text_in "$E2E_WORK/paused-shot.ppm" 10 28 $WHITE "< Press [Space] to Start >" $START_COVERED ||
        note "the screenshot holds the game (the prompt covered: the ball was moving)"
    note "the screenshot holds no notice"
    focus_the_game
    expect_title "$TITLE"
    for i in $(seq 20); do
        text_shown $PAUSE_ROW $PAUSE_COLUMN $WHITE "$PAUSE_NOTICE" 8 || break
        sleep 0.1
    done
    text_shown $PAUSE_ROW $PAUSE_COLUMN $WHITE "$PAUSE_NOTICE" 8 && fail "the notice stays with the keyboard back"
    note "the notice went with the keyboard back"
    expect_it_plays "the focus back"
    press F12
    expect_exit 0 3
    expect_valid_settings_file
}

closing_or_a_signal_without_the_focus_saves() {
    start_display_and_window_manager
    start_a_running_game
    focus_another_window
    send_close_request || fail "could not ask the window to close"
    expect_exit 0 3
    expect_valid_settings_file
    rm -f "$GAME_DIR/trevlo3.txt"
    start_a_running_game
    focus_another_window
    kill -TERM "$GAME_PID"
    expect_exit 0 3
    expect_valid_settings_file
}

no_focus_pause_plays_on() {
    start_display_and_window_manager
    start_a_running_game --no-focus-pause
    focus_another_window
    expect_it_plays "--no-focus-pause, without the focus"
    send_close_request
    expect_exit 0 3
}

a_window_that_never_had_the_focus_plays() {
    # No window manager, and nobody gives the window the keyboard.
    start_display 1024x768
    GAME_DIR=$(mktemp -d "$E2E_WORK/game.XXXXXX")
    GAME_ARGS=(--state "$GAME_DIR/state.jsonl")
    (cd "$GAME_DIR" && exec env SDL_VIDEODRIVER=x11 XDG_CONFIG_HOME="$GAME_DIR.config" \
        "$GAME" "${GAME_ARGS[@]}") >"$GAME_DIR.stdout" 2>"$GAME_DIR.stderr" &
    GAME_PID=$!
    WINDOW=$(timeout 10 xdotool search --sync --name "^$TITLE\$" 2>/dev/null | head -n 1)
    [ -n "$WINDOW" ] || fail "no window"
    sleep 1
    expect_it_plays "never focused"
    send_close_request
    expect_exit 0 3
}

run_scenario "a game without the focus stands still" a_game_without_the_focus_stands_still
run_scenario "a paused game says so" a_paused_game_says_so
run_scenario "closing or a signal without the focus saves" closing_or_a_signal_without_the_focus_saves
run_scenario "--no-focus-pause plays on" no_focus_pause_plays_on
run_scenario "a window that never had the focus plays" a_window_that_never_had_the_focus_plays
e2e_summary
