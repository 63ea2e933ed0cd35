# The first window with nothing remembered, under a window manager (openbox): the
# largest whole multiple of the picture that fits on the screen with the frame the window
# manager puts around it (its title bar above all), placed so that all of it, frame
# included, is on the screen.
# F11 switches to the full screen and back, as Alt+Enter does, and the game never sees it.
# Usage: bash tests/e2e/first_window_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

WHITE=15

# frame_extents: "LEFT RIGHT TOP BOTTOM" of the game's window, as the window manager
# says it in _NET_FRAME_EXTENTS.
frame_extents() {
    xprop -id "$WINDOW" _NET_FRAME_EXTENTS 2>/dev/null |
        sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\)$/\1 \2 \3 \4/p'
}

# inside: "X Y WIDTH HEIGHT" of the window's inside on the screen.
inside() {
    xwininfo -id "$WINDOW" | awk '
        /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}

# window_placed_within SCREEN_WIDTH SCREEN_HEIGHT: true once the window, frame and all,
# is on the screen; prints what it saw last.
window_placed_within() {
    local left right top bottom x y w h
    read -r left right top bottom <<<"$(frame_extents)"
    read -r x y w h <<<"$(inside)"
    SEEN="inside ${w}x$h at ($x, $y), frame left $left right $right top $top bottom $bottom"
    [ -n "$left" ] && [ -n "$w" ] || return 1
    FRAME_WIDTH=$((left + right))
    FRAME_HEIGHT=$((top + bottom))
    [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] &&
        [ $((x + w + right)) -le "$1" ] && [ $((y + h + bottom)) -le "$2" ]
}

# first_window_fits SCREEN WIDTH HEIGHT: on a screen of that size the first window is
# WIDTHxHEIGHT, on the screen with its frame, and the next whole multiple would not fit.
first_window_fits() {
    local screen=$1 width=$2 height=$3 screen_width screen_height i
    screen_width=${screen%x*}
    screen_height=${screen#*x}
    start_display "$screen"
    start_window_manager
    start_game
    for i in $(seq 30); do
        window_placed_within "$screen_width" "$screen_height" && break
        sleep 0.1
    done
    window_placed_within "$screen_width" "$screen_height" ||
        fail "the window is not all on the $screen screen: $SEEN"
    note "$SEEN"
    [ "$FRAME_HEIGHT" -gt 0 ] || fail "openbox gave the window no frame: $SEEN"
    expect_window_size "$width" "$height"
    local scale=$((width / 640))
    if [ $(((scale + 1) * 640 + FRAME_WIDTH)) -le "$screen_width" ] &&
        [ $(((scale + 1) * 480 + FRAME_HEIGHT)) -le "$screen_height" ]; then
        fail "$((scale + 1)) times the picture would fit with its frame too"
    fi
    expect_text 9 29 $WHITE "$TITLE"
    press F12
    expect_exit 0 3
}

# Three times the picture is 1440 rows: the screen's whole height, no room for the title bar.
at_2560x1440() { first_window_fits 2560x1440 1280 960; }
at_1366x768() { first_window_fits 1366x768 640 480; }
# Twice the picture with openbox's frame fits here, but only just.
at_1400x1000() { first_window_fits 1400x1000 1280 960; }

# expect_window_size_soon WIDTH HEIGHT: the window manager takes a moment to resize.
expect_window_size_soon() {
    local i
    for i in $(seq 30); do
        [ "$(xwininfo -id "$WINDOW" | awk '/Width:|Height:/ {printf "%s ", $2}')" = "$1 $2 " ] && break
        sleep 0.1
    done
    expect_window_size "$1" "$2"
}

f11_switches_fullscreen_and_back() {
    start_display 1366x768
    start_window_manager
    start_game
    expect_text 11 29 $WHITE "-> Play Game  "
    # With the selector on Quit, a key F11 passed on to the game would end it or move it.
    press Up
    expect_text 11 29 $WHITE "-> Quit       "
    press F11
    expect_window_size_soon 1366 768
    xprop -id "$WINDOW" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
        fail "the window is not fullscreen after F11: $(xprop -id "$WINDOW" _NET_WM_STATE)"
    expect_text 11 29 $WHITE "-> Quit       "
    press F11
    expect_window_size_soon 640 480
    xprop -id "$WINDOW" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN &&
        fail "the window is still fullscreen after the second F11"
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended on F11"
    expect_text 9 29 $WHITE "$TITLE"
    expect_text 11 29 $WHITE "-> Quit       "
    press Escape
    expect_exit 0 3
}

run_scenario "the first window at 2560x1440 fits with its frame" at_2560x1440
run_scenario "the first window at 1366x768 fits with its frame" at_1366x768
run_scenario "the first window at 1400x1000 fits with its frame" at_1400x1000
run_scenario "F11 switches fullscreen and back" f11_switches_fullscreen_and_back
e2e_summary
