# The game's first moments on a desktop: a key already held when the window first has the
# keyboard is no press until it is let go (an F12 held from before does not end the game);
# the window's class is the desktop entry's id however the game is started, from a
# terminal or through the desktop menu's launcher, so a dock matches the window to it.
# Usage: bash tests/e2e/first_contact_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

WHITE=15
DESKTOP_ENTRY=$(find "$E2E_BUILD/dist" -maxdepth 1 -name '*.desktop' 2>/dev/null | head -n 1)
[ -f "$DESKTOP_ENTRY" ] || { echo "FAIL: no desktop entry in $E2E_BUILD/dist" >&2; exit 1; }
APP_ID=$(basename "$DESKTOP_ENTRY" .desktop)

# The window manager gives the window the keyboard as it appears; the X server repeats
# the held key into it from then on, as a keyboard does.
a_held_f12_is_no_press_until_let_go() {
    start_display 1024x768
    start_window_manager
    xdotool keydown F12 || fail "xdotool could not hold F12"
    start_game
    expect_text 9 29 $WHITE "$TITLE" 3
    sleep 1.5 # well past the keyboard's repeat delay: repeats have come
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended on the F12 held before it started"
    expect_text 11 29 $WHITE "-> Play Game  "
    xdotool keyup F12
    note "the held F12 let go, the game still runs"
    press F12
    expect_exit 0 3
}

# A held Down moves nothing either, and Down pressed after it is let go moves the selector.
a_held_key_types_nothing_and_the_next_press_counts() {
    start_display 1024x768
    start_window_manager
    xdotool keydown Down || fail "xdotool could not hold Down"
    start_game
    expect_text 9 29 $WHITE "$TITLE" 3
    sleep 1.5
    # Repeats of a Down taken as a press would go round the menu: the selector stays put
    # (a drop of rain may cover one cell of a look).
    local look
    for look in 1 2 3 4 5; do
        text_shown 11 29 $WHITE "-> Play Game  " 1 || fail "the held Down moved the selector (look $look)"
        sleep 0.1
    done
    note "the selector stayed at Play Game while Down was held"
    xdotool keyup Down
    press Down
    expect_text 11 29 $WHITE "-> High Scores"
    press F12
    expect_exit 0 3
}

# The same through the host alone (tests/sdl/first_contact_test.cpp), which a bare X server
# skips: nothing there gives the window the keyboard.
the_hosts_own_tests_with_a_window_manager() {
    start_display 1024x768
    start_window_manager
    local config=$E2E_WORK/config.$BASHPID log=$E2E_WORK/first.$BASHPID.log
    mkdir -p "$config"
    XDG_CONFIG_HOME=$config SDL_VIDEODRIVER=x11 \
        "$E2E_BUILD/trevlo3_sdl_tests" --gtest_filter='FirstContact*' >"$log" 2>&1 ||
        fail "the host's first-contact tests failed: $(cat "$log")"
    ! grep -q "SKIPPED" "$log" || fail "skipped: $(cat "$log")"
    grep -q "PASSED.* 2 tests" "$log" || fail "not both tests passed: $(cat "$log")"
    note "$(grep PASSED "$log")"
}

# wm_class: the class the game's window carries, as xprop shows it.
wm_class() {
    xprop -id "$WINDOW" WM_CLASS | sed 's/^WM_CLASS(STRING) = //'
}

# the_class_is_the_desktop_id HOW: the game, started as $GAME says (the build's own by
# default), names its window's class and instance after the desktop entry; then F12.
the_class_is_the_desktop_id() {
    start_display 1024x768
    start_game
    local class
    class=$(wm_class)
    [ "$class" = "\"$APP_ID\", \"$APP_ID\"" ] || fail "WM_CLASS $1: $class, not $APP_ID"
    note "WM_CLASS $class"
    press F12
    expect_exit 0 3
}

the_class_is_the_desktop_id_from_a_terminal() {
    the_class_is_the_desktop_id "from a terminal"
}

# The launcher the desktop entry runs, made to start this build's game, and the entry's
# StartupWMClass: both name the class a terminal start gives.
the_class_is_the_same_from_the_desktop_entry() {
    grep -qx "StartupWMClass=$APP_ID" "$DESKTOP_ENTRY" ||
        fail "the desktop entry's StartupWMClass is not $APP_ID: $(grep StartupWMClass "$DESKTOP_ENTRY")"
    local launcher=$E2E_WORK/launcher.$BASHPID
    sed "s|^exec \"[^\"]*\"|exec \"$E2E_BUILD/trevlo3\"|" "$E2E_BUILD/dist/trevlo3-launcher" >"$launcher"
    chmod +x "$launcher"
    grep -q "^exec \"$E2E_BUILD/trevlo3\"" "$launcher" || fail "the launcher runs no program: $(cat "$launcher")"
    GAME=$launcher the_class_is_the_desktop_id "through the launcher"
}

run_scenario "a held F12 is no press until let go" a_held_f12_is_no_press_until_let_go
run_scenario "a held key is no press, the next one counts" a_held_key_types_nothing_and_the_next_press_counts
run_scenario "the host's own first-contact tests" the_hosts_own_tests_with_a_window_manager
run_scenario "the class is the desktop id from a terminal" the_class_is_the_desktop_id_from_a_terminal
run_scenario "the class is the same from the desktop entry" the_class_is_the_same_from_the_desktop_entry
e2e_summary
