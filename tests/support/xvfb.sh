# shellcheck shell=bash
# A private X server for the window tests, the game's own and the Windows build's
# in wine.

# start_xvfb WIDTHxHEIGHT PATH: Xvfb on a display number it picks itself (-displayfd),
# so runs side by side never collide, then waits until it answers and turns its key
# repeat off. Sets XVFB_PID and exports DISPLAY; on failure sets XVFB_ERROR and
# returns 1. PATH.log gets the server's output.
# shellcheck disable=SC2034 # XVFB_ERROR is for the caller
start_xvfb() {
    local fd_file=$2.display log=$2.log
    : >"$fd_file"
    # -noreset: a server resets when its last client leaves, and would forget the key
    # repeat turned off below, and for a moment take no connection.
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3>"$fd_file" >"$log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$fd_file" ] && break
        if ! kill -0 "$XVFB_PID" 2>/dev/null; then
            XVFB_ERROR="Xvfb did not start: $(cat "$log")"
            return 1
        fi
        sleep 0.1
    done
    if [ ! -s "$fd_file" ]; then
        XVFB_ERROR="Xvfb gave no display number within 10 s"
        return 1
    fi
    DISPLAY=":$(tr -d '[:space:]' <"$fd_file")"
    export DISPLAY
    for _ in $(seq 50); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
    if ! xdpyinfo >/dev/null 2>&1; then
        XVFB_ERROR="X server $DISPLAY does not answer"
        return 1
    fi
    keys_without_repeat
}

# A key held by a test is a key pressed once. The X server's own repeat would turn a
# press whose release came late (xdotool descheduled on a busy machine) into several,
# and one Esc more in the menu quits the game under the test.
keys_without_repeat() {
    if ! command -v xset >/dev/null 2>&1; then
        XVFB_ERROR="xset is missing (tools/install-deps.sh installs x11-xserver-utils)"
        return 1
    fi
    # (xset q goes on saying "auto repeat: on" for Xvfb, whose keys repeat no more.)
    if ! xset r off; then
        XVFB_ERROR="could not turn the key repeat of $DISPLAY off"
        return 1
    fi
}
