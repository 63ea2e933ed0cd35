# The pace in a real window: pictures a second in the menu, at Full Speed and at
# 16000 steps, counted twice: by the X server, which reports each update of the
# window (the DAMAGE extension), and from the present times the program writes
# to the file named by TREVLO3_PACE_LOG.
# Usage: bash tests/e2e/pace_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

WHITE=15

# settings_with_speed SLOW: the default settings file with that game speed.
settings_with_speed() {
    local score
    for score in $(seq 31 -1 16); do printf "'Qorvu!!!       \r\n%d\r\n" "$score"; done
    printf '0,-1,-1,%d,-1\r\n' "$1"
}

# rate LOG FROM TO: presents a second in the log between FROM and TO seconds
# before the quick exit was asked for (the log's "quit" line).
rate() {
    python3 - "$@" <<'PYTHON'
import sys
log, start, end = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
presents, quit_at = [], None
for line in open(log):
    what, us = line.split()
    if what == "present":
        presents.append(int(us))
    elif what == "quit" and quit_at is None:
        quit_at = int(us)
if quit_at is None:
    sys.exit("no quit line in the log")
lo, hi = quit_at - start * 1e6, quit_at - end * 1e6
inside = [t for t in presents if lo <= t < hi]
if len(inside) < 2:
    sys.exit("too few presents in the log")
print("%.1f" % ((len(inside) - 1) / ((inside[-1] - inside[0]) / 1e6)))
PYTHON
}

# menu_rate LOG: presents a second in the first full second after the first picture.
menu_rate() {
    python3 - "$1" <<'PYTHON'
import sys
presents = [int(l.split()[1]) for l in open(sys.argv[1]) if l.startswith("present ")]
inside = [t for t in presents if presents[0] + 0.5e6 <= t < presents[0] + 1.5e6]
print("%.1f" % ((len(inside) - 1) / ((inside[-1] - inside[0]) / 1e6)))
PYTHON
}

# window_updates SECONDS: updates a second of the game's window as the X server
# reports them, over SECONDS. One present sends one rectangle.
window_updates() {
    python3 "$(dirname "$0")/window_updates.py" "$WINDOW" "$1"
}

# expect_between WHAT VALUE LOW HIGH
expect_between() {
    python3 -c "import sys; v, lo, hi = map(float, sys.argv[1:]); sys.exit(not lo <= v <= hi)" \
        "$2" "$3" "$4" || fail "$1: $2 pictures a second, expected $3 to $4"
    note "$1: $2 pictures a second"
}

# play_at_speed SLOW LOW HIGH: a game at that speed shows LOW to HIGH pictures a
# second; the menu before it about 21 (a pass is 1/60 s plus 30000 steps of 1 us).
play_at_speed() {
    start_display 1024x768
    local dir
    dir=$(mktemp -d "$E2E_WORK/game.XXXXXX")
    settings_with_speed "$1" >"$dir/trevlo3.txt"
    export TREVLO3_PACE_LOG=$dir.pace
    start_game_in "$dir"
    expect_text 11 29 $WHITE "-> Play Game  "
    local menu_x game_x menu game
    menu_x=$(window_updates 1.5) || fail "cannot count the window's updates"
    press Return
    expect_text 10 28 $WHITE "< Press [Space] to Start >" $START_COVERED
    press space
    sleep 0.5
    game_x=$(window_updates 2.5) || fail "cannot count the window's updates"
    press F12
    expect_exit 0 3
    [ -s "$TREVLO3_PACE_LOG" ] || fail "the game wrote no $TREVLO3_PACE_LOG"
    menu=$(menu_rate "$TREVLO3_PACE_LOG") || fail "cannot read $TREVLO3_PACE_LOG"
    game=$(rate "$TREVLO3_PACE_LOG" 2.5 0.1) || fail "cannot read $TREVLO3_PACE_LOG"
    expect_between "the menu, by the X server" "$menu_x" 19 23
    expect_between "the menu, by the log" "$menu" 19 23
    expect_between "a game at SLOW $1, by the X server" "$game_x" "$2" "$3"
    expect_between "a game at SLOW $1, by the log" "$game" "$2" "$3"
}

full_speed_is_sixty_pictures_a_second() {
    play_at_speed 0 54 61
}

sixteen_thousand_steps_are_about_thirty_pictures_a_second() {
    # 1 / (1/60 s + 16 ms) = 30.6
    play_at_speed 16000 27 31.5
}

run_scenario "Full Speed is 60 pictures a second" full_speed_is_sixty_pictures_a_second
run_scenario "16000 steps are about 30 pictures a second" \
    sixteen_thousand_steps_are_about_thirty_pictures_a_second
e2e_summary
