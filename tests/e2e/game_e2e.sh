# A game in a real window: the status line and the start prompt, Space starting
# the game, Esc pausing and giving up, and the way back to the menu.
# Usage: bash tests/e2e/game_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

WHITE=15
BLANK_PROMPT="                          "
# Point tokens and bonuses are drawn after the prompts and may cover some cells.

start_stop_and_leave_a_game() {
    start_display 1024x768
    start_game
    expect_text 11 29 $WHITE "-> Play Game  "
    press Return
    # The ball starts in the top left corner, over the first five cells of row 1.
    expect_text 1 6 $WHITE "ess: 0%  Points: 0  Energy: 14  Lives: 8 " $COVERED
    expect_text 10 28 $WHITE "< Press [Space] to Start >" $START_COVERED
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
    expect_text 10 28 $WHITE "< Press [Space] to Start >" $START_COVERED
    press space
    sleep 0.5
    press F12
    expect_exit 0 3
    expect_settings_file saved_settings_file 369
}

# rotor_pixels A.ppm B.ppm: how many pixels changed between two pictures into or
# out of a helicopter colour (9 to 13). In a stopped frame only the rotors of
# helicopters move in those colours: buildings, tokens and bonuses stand still.
rotor_pixels() {
    python3 - "$1" "$2" <<'PYTHON'
import sys
def read(path):
    data = open(path, "rb").read()
    parts = data.split(maxsplit=4)
    return parts[4]
a, b = read(sys.argv[1]), read(sys.argv[2])
colours = {(85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85), (255, 85, 255)}
changed = 0
for i in range(0, min(len(a), len(b)), 3):
    pa, pb = tuple(a[i:i + 3]), tuple(b[i:i + 3])
    if pa != pb and (pa in colours or pb in colours):
        changed += 1
print(changed)
PYTHON
}

the_sky_fills_with_tokens_and_helicopters() {
    start_display 1024x768
    start_game
    expect_text 11 29 $WHITE "-> Play Game  "
    press Return
    expect_colour "a point token" "85,255,85" 5
    press space Right
    # Play a little, pause, and look for turning rotors; again until one shows.
    local round first second moving
    for round in 1 2 3 4 5 6 7 8; do
        sleep 1.5
        press Escape
        sleep 0.5
        first=$(screenshot stopped) || continue
        sleep 0.3
        second=$(screenshot stopped) || continue
        moving=$(rotor_pixels "$first" "$second")
        if [ "$moving" -gt 10 ]; then
            note "helicopter rotors turn on the paused screen ($moving pixels) in round $round"
            press F12
            expect_exit 0 3
            return 0
        fi
        press space
    done
    keep_for_inspection "$second" "no-helicopter"
    fail "no turning helicopter rotors seen in eight pauses"
}

run_scenario "start, pause, give up and leave a game" start_stop_and_leave_a_game
run_scenario "the sky fills with tokens and helicopters" the_sky_fills_with_tokens_and_helicopters
run_scenario "F12 in a running game saves and ends" f12_in_a_running_game_saves_and_ends
e2e_summary
