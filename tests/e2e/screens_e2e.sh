# The menu's screens in a real window: the high scores and the help read from the
# screen, the options changed with the arrows and kept in the file at the quit, and
# F12 on a screen saving the file.
# Usage: bash tests/e2e/screens_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

WHITE=15
LIGHT_GREY=7

# A key acts in the pass after it arrives and shows in the pass after that: each key
# waits for the picture of the one before, and a short breath besides.
key() {
    press "$1"
    sleep 0.2
}

# The menu shows ITEM (11 characters, blanks included) after the marker.
expect_menu_item() {
    expect_text 11 29 $WHITE "-> $1"
}

# The file of defaults saved with SHAKEON 0 and SLOW 4000 on its settings line.
settings_file_after_options() {
    saved_settings_file | sed 's/^0,-1,-1,2000,-1\r$/0,-1,0,4000,-1\r/'
}

every_screen_from_the_menu() {
    start_display 1024x768
    start_game
    expect_menu_item "Play Game  "

    key Down
    expect_menu_item "High Scores"
    key Return
    expect_text 9 29 $WHITE "Trevlo 3: High Scores"
    expect_text 11 29 $WHITE "'Qorvu!!!        0031"
    expect_text 26 29 $WHITE "'Qorvu!!!        0016"
    # Any key leaves, and the menu comes back on the same item.
    key x
    expect_menu_item "High Scores"

    key Down
    expect_menu_item "Options    "
    key Down
    expect_menu_item "Help       "
    key space
    expect_text 9 29 $WHITE "Trevlo 3: Help"
    expect_text 11 29 $WHITE "Bounce off the buildings and helecopters"
    expect_text 15 29 $WHITE "You will die if you land on the ground."
    key Up # an arrow leaves too
    expect_menu_item "Help       "

    key Up
    expect_menu_item "Options    "
    key Return
    expect_text 9 29 $WHITE "Trevlo 3: Options"
    expect_text 11 29 $WHITE "Speed: -2000     "
    expect_text 12 29 $LIGHT_GREY "Camera Shake: On "
    key Right
    expect_text 11 29 $WHITE "Speed: -4000     "
    key Down
    expect_text 12 29 $WHITE "Camera Shake: On "
    key Left
    expect_text 12 29 $WHITE "Camera Shake: Off"
    expect_text 11 29 $LIGHT_GREY "Speed: -4000     "
    key Escape
    expect_menu_item "Options    "

    # Nothing reaches the file before the quit.
    expect_settings_file default_settings_file 257
    key Escape
    expect_menu_item "Quit       "
    key Escape
    expect_exit 0 3
    expect_settings_file settings_file_after_options 368
}

f12_on_a_screen_saves_and_ends() {
    local item
    start_display 1024x768
    for item in 2 3 4; do
        start_game
        expect_menu_item "Play Game  "
        for _ in $(seq 2 "$item"); do key Down; done
        key Return
        case $item in
        2) expect_text 9 29 $WHITE "Trevlo 3: High Scores" ;;
        3) expect_text 9 29 $WHITE "Trevlo 3: Options" ;;
        4) expect_text 9 29 $WHITE "Trevlo 3: Help" ;;
        esac
        press F12
        expect_exit 0 3
        expect_settings_file saved_settings_file 369
        note "F12 on item $item saved the file"
    done
}

run_scenario "high scores, help and options from the menu" every_screen_from_the_menu
run_scenario "F12 on each screen saves and ends" f12_on_a_screen_saves_and_ends
e2e_summary
