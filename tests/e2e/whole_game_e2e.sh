# Whole games in a real window: one played with held and tapped arrow keys until
# it is over and back at the menu; quick exits in the middle of a game and of the
# name entry leaving a whole file; a burst of keys held by the type-ahead buffer.
# Usage: bash tests/e2e/whole_game_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

WHITE=15
ENTRY_CAPTION="Trevlo 3: High Score!"
MENU_CAPTION="Trevlo 3: Vembrolaxis"

play_a_whole_game() {
    start_display 1024x768
    start_game
    expect_text 11 29 $WHITE "-> Play Game  "
    press Return
    expect_text 10 28 $WHITE "< Press [Space] to Start >" $START_COVERED
    # Hold Left (the ball rests on the left edge and the creeping camera carries
    # it into the gaps), tap Right now and then, and continue after each landing.
    # Most such games lose their lives within two minutes, but a city with long
    # rows of roofs can carry the ball for many more: after three minutes the
    # game is given up (Esc pauses it, a second Esc gives up), which ends it too.
    hold_key Left
    local started shot over=0 left=0 taps=0
    started=$(date +%s)
    while [ $(($(date +%s) - started)) -lt 180 ]; do
        expect_game_shown
        shot=$(screenshot look) || { sleep 0.2; continue; }
        if text_in "$shot" 10 35 $WHITE "< Game  Over >" $COVERED; then
            over=1
            break
        fi
        # Still in the game: its status line, or the prompt after a landing (the ball
        # waiting at the top may cover the status line).
        if text_in "$shot" 1 6 15 "ess: " 2 ||
            text_in "$shot" 10 26 $WHITE "< Press [Space]  to Continue >" $COVERED; then
            press space
            taps=$((taps + 1))
            [ $((taps % 5)) -eq 4 ] && { release_key; press Right; hold_key Left; }
            sleep 1
            continue
        fi
        # Neither: a landing's shake or rain across the cells for a moment, or the
        # game already left. Space also leaves the game-over prompt, so a game that
        # ended just after a look is left by the Space that followed it; once the
        # menu or the name entry shows, the keys stop, before the held Left and a
        # Space could choose an item of the menu (Quit among them).
        if text_in "$shot" 9 29 $WHITE "$MENU_CAPTION" ||
            text_in "$shot" 9 29 $WHITE "$ENTRY_CAPTION"; then
            left=1
            break
        fi
        sleep 0.2
    done
    release_key
    if [ "$over" -eq 1 ]; then
        note "game over after about $(($(date +%s) - started)) s"
        press Escape
    elif [ "$left" -eq 1 ]; then
        note "game over after about $(($(date +%s) - started)) s, its prompt left by a Space"
    else
        note "still playing after 180 s: given up"
        press Escape
        sleep 0.5
        press Escape
        expect_text 10 35 $WHITE "< Game  Over >" $COVERED
        press Escape
    fi
    # After the wait that ends a game (about a second, longer on a busy machine), a
    # score above the sixteenth asks for a name first; else the menu comes back.
    local entry=0 waited=0
    while [ "$waited" -lt 20 ]; do
        if text_shown 9 29 $WHITE "$ENTRY_CAPTION"; then
            entry=1
            break
        fi
        text_shown 9 29 $WHITE "$MENU_CAPTION" && break
        sleep 0.5
        waited=$((waited + 1))
    done
    if [ "$entry" -eq 1 ]; then
        note "the score entered the table"
        type_text "E2E"
        press Return
        sleep 0.5
        press x
    fi
    # The menu, its selector on one of its items: where the game left it, or moved by
    # a Left the held key sent as the game ended (on a busy machine the look that sees
    # "Game Over" may come a second after it, and the menu reads what was typed ahead
    # meanwhile; Left is Up there). Esc goes to Quit from anywhere.
    expect_text 9 29 $WHITE "$MENU_CAPTION"
    local item="" looks
    for looks in $(seq 20); do
        for item in "Play Game  " "High Scores" "Options    " "Help       " "Quit       "; do
            text_shown 11 29 $WHITE "-> $item" && break 2
        done
        item=""
        sleep 0.2
    done
    [ -n "$item" ] || fail "the menu shows no item selected after $looks looks"
    note "back at the menu, its selector on ${item%% *}"
    press Escape Escape
    expect_exit 0 3
    expect_valid_settings_file
}

f12_in_the_middle_of_a_game() {
    start_display 1024x768
    start_game
    press Return
    expect_text 10 28 $WHITE "< Press [Space] to Start >" $START_COVERED
    press space Right
    sleep 3
    press F12
    expect_exit 0 3
    expect_valid_settings_file
    expect_settings_file saved_settings_file 369
}

the_close_button_during_the_name_entry() {
    command -v python3 >/dev/null 2>&1 || skip "python3 is missing: no way to send WM_DELETE_WINDOW"
    start_name_entry_typing_bob
    send_close_request
    expect_exit 0 3
    expect_valid_settings_file
    # The entry was not finished: the table is saved as it was before it.
    expect_settings_file low_table_saved 369
}

a_burst_of_keys_waits_in_the_type_ahead_buffer() {
    start_display 1024x768
    start_game
    expect_text 11 29 $WHITE "-> Play Game  "
    # Three keys faster than the menu polls: each is taken in turn, none lost.
    expect_game_shown
    xdotool key --delay 0 Down Down Down
    expect_text 11 29 $WHITE "-> Help       "
    expect_game_shown
    xdotool key --delay 0 Up Up Up Up Up Up
    expect_text 11 29 $WHITE "-> Options    "
    press Escape Escape
    expect_exit 0 3
    expect_settings_file saved_settings_file 369
}

# The test's X server repeats no key (tests/support/xvfb.sh): a key held down while the
# test is held up is still one press.
a_key_held_down_is_one_press() {
    start_name_entry_typing_bob
    expect_game_shown
    xdotool keydown a
    sleep 1.5
    xdotool keyup a
    expect_text 11 29 $WHITE "-> Boba "
    press F12
    expect_exit 0 3
}

run_scenario "a whole game to the end and back to the menu" play_a_whole_game
run_scenario "F12 in the middle of a game leaves a whole file" f12_in_the_middle_of_a_game
run_scenario "the close button during the name entry" the_close_button_during_the_name_entry
run_scenario "a burst of keys in the type-ahead buffer" a_burst_of_keys_waits_in_the_type_ahead_buffer
run_scenario "a key held down is one press" a_key_held_down_is_one_press
e2e_summary
