# The main menu in a real window: what it shows, how the selector moves, and
# every way out saving the settings file (Quit, F12, the close button, signals);
# the window's scale and letterboxing; a missing display.
# Usage: bash tests/e2e/menu_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

WHITE=15

# The menu as a first start shows it, and the file of defaults it leaves behind.
expect_first_menu() {
    expect_text 9 29 $WHITE "$TITLE"
    expect_text 11 29 $WHITE "-> Play Game  "
    expect_settings_file default_settings_file 257
}

quit_with_two_escapes() {
    start_display 1024x768
    start_game
    expect_window_size 640 480
    expect_first_menu
    press Down
    expect_text 11 29 $WHITE "-> High Scores"
    # A first Esc only moves the selector to Quit.
    press Escape
    expect_text 11 29 $WHITE "-> Quit       "
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended on the first Esc"
    press Escape
    expect_exit 0 3
    expect_settings_file saved_settings_file 369
}

up_from_the_first_item_wraps_to_quit() {
    start_display 1024x768
    start_game
    expect_first_menu
    press Up
    expect_text 11 29 $WHITE "-> Quit       "
    press Right
    expect_text 11 29 $WHITE "-> Play Game  "
    press Escape Escape
    expect_exit 0 3
    expect_settings_file saved_settings_file 369
}

f12_saves_and_ends() {
    start_display 1024x768
    start_game
    expect_first_menu
    press F12
    expect_exit 0 3
    expect_settings_file saved_settings_file 369
}

the_close_button_saves_and_ends() {
    command -v python3 >/dev/null 2>&1 || skip "python3 is missing: no way to send WM_DELETE_WINDOW"
    start_display 1024x768
    start_game
    expect_first_menu
    # A window manager's close button sends WM_DELETE_WINDOW only to windows that ask for it.
    xprop -id "$WINDOW" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW ||
        fail "expected the window to take WM_DELETE_WINDOW; saw: $(xprop -id "$WINDOW" WM_PROTOCOLS)"
    send_close_request || fail "could not send WM_DELETE_WINDOW"
    expect_exit 0 3
    expect_settings_file saved_settings_file 369
}

termination_signals_save_and_end() {
    local signal
    start_display 1024x768
    for signal in TERM INT; do
        start_game
        expect_first_menu
        kill -"$signal" "$GAME_PID"
        expect_exit 0 3
        expect_settings_file saved_settings_file 369
        note "SIG$signal handled"
    done
}

alt_enter_is_no_key_for_the_game() {
    start_display 1024x768
    start_game
    expect_first_menu
    # With the selector on Quit, an Enter passed on to the game would end it.
    press Up
    expect_text 11 29 $WHITE "-> Quit       "
    # Alt+Enter twice: into desktop fullscreen and back to the window. (Without
    # a window manager the fullscreen window itself cannot be seen here.)
    press alt+Return
    sleep 0.5
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended on the first Alt+Enter"
    press alt+Return
    sleep 0.5
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended on the second Alt+Enter"
    expect_window_size 640 480
    expect_text 9 29 $WHITE "$TITLE"
    expect_text 11 29 $WHITE "-> Quit       "
    press Escape
    expect_exit 0 3
}

a_larger_desktop_gets_a_whole_factor() {
    # 1400x1000 fits the picture twice (1280x960) but not three times.
    start_display 1400x1000
    start_game
    expect_window_size 1280 960
    expect_text 9 29 $WHITE "$TITLE"
    expect_text 11 29 $WHITE "-> Play Game  "
    press F12
    expect_exit 0 3
}

a_resized_window_is_letterboxed() {
    start_display 1024x768
    start_game
    expect_first_menu
    # The picture stays at scale 1, centred between black bars (the check
    # insists on black outside the picture).
    # 820x600 at the window's place (192, 144) stays on the 1024x768 screen, so
    # the screenshot holds all of it: bars of 90 pixels left and right, 60 above and below.
    xdotool windowsize "$WINDOW" 820 600 || fail "xdotool could not resize the window"
    sleep 0.3
    expect_window_size 820 600
    expect_text 9 29 $WHITE "$TITLE"
    expect_text 11 29 $WHITE "-> Play Game  "
    press F12
    expect_exit 0 3
}

no_display_is_one_line_and_status_1() {
    local dir out err status lines
    dir=$(mktemp -d "$E2E_WORK/nodisplay.XXXXXX")
    out=$dir.stdout
    err=$dir.stderr
    (cd "$dir" && exec env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:999 timeout 10 "$GAME") \
        >"$out" 2>"$err"
    status=$?
    [ "$status" -eq 1 ] || fail "expected exit status 1 without a display, saw $status; stderr: $(cat "$err")"
    lines=$(wc -l <"$err")
    [ "$lines" -eq 1 ] || fail "expected one line on stderr, saw $lines: $(cat "$err")"
    grep -q '^trevlo3: cannot open a window: ' "$err" ||
        fail "expected \"trevlo3: cannot open a window: ...\", saw: $(cat "$err")"
    [ ! -s "$out" ] || fail "expected nothing on stdout, saw: $(cat "$out")"
    [ -z "$(ls -A "$dir")" ] || fail "expected no file without a window, saw: $(ls -A "$dir")"
    note "stderr: $(cat "$err")"
}

run_scenario "Down, then two Esc quit and save" quit_with_two_escapes
run_scenario "Up at Play Game wraps to Quit" up_from_the_first_item_wraps_to_quit
run_scenario "F12 in the menu saves and ends" f12_saves_and_ends
run_scenario "the close button saves and ends" the_close_button_saves_and_ends
run_scenario "SIGTERM and SIGINT save and end" termination_signals_save_and_end
run_scenario "Alt+Enter is no key for the game" alt_enter_is_no_key_for_the_game
run_scenario "a larger desktop gets a whole factor" a_larger_desktop_gets_a_whole_factor
run_scenario "a resized window is letterboxed" a_resized_window_is_letterboxed
run_scenario "no display: one line, status 1" no_display_is_one_line_and_status_1
e2e_summary
