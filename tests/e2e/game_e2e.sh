# A game in a real window: the status line and the start prompt, Space starting
# the game, Esc pausing and giving up, and the way back to the menu.
# Usage: bash tests/e2e/game_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

WHITE=15
BLANK_PROMPT="                          "
# Point tokens and bonuses are drawn after the prompts and may cover some cells.
COVERED=6

start_stop_and_leave_a_game() {
    start_display 1024x768
    start_game
    expect_text 11 29 $WHITE "-> Play Game  "
    press Return
    # The ball starts in the top left corner, over the first five cells of row 1.
    expect_text 1 6 $WHITE "ess: 0%  Points: 0  Energy: 14  Lives: 8 " $COVERED
    expect_text 10 28 $WHITE "< Press [Space] to Start >" $COVERED
    press space
    expect_text 10 28 $WHITE "$BLANK_PROMPT" $COVERED
    press Escape
    expect_text 10 26 $WHITE "< Press [Space]  to Continue >" $COVERED
    press Escape
    expect_text 10 35 $WHITE "< Game  Over >" $COVERED
    press Escape
    # About a second later the menu is back, on Play Game.
    expect_text 9 29 $WHITE "$TITLE"
    expect_text 11 29 $WHITE "-> Play Game  "
    press Escape Escape
    expect_exit 0 3
    expect_settings_file saved_settings_file 369
}

f12_in_a_running_game_saves_and_ends() {
    start_display 1024x768
    start_game
    expect_text 11 29 $WHITE "-> Play Game  "
    press Return
    expect_text 10 28 $WHITE "< Press [Space] to Start >" $COVERED
    press space
    sleep 0.5
    press F12
    expect_exit 0 3
    expect_settings_file saved_settings_file 369
}

run_scenario "start, pause, give up and leave a game" start_stop_and_leave_a_game
run_scenario "F12 in a running game saves and ends" f12_in_a_running_game_saves_and_ends
e2e_summary
