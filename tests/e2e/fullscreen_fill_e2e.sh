# Fullscreen on the common screens the picture fills the height, and its one-pixel strokes
# are as even as the screen's pixels allow. Each screen's picture is measured from a
# screenshot of the window (ImageMagick's import) against the game's own screenshot of the
# same moment (Scroll Lock), not from the rule that placed it: the game waits to start,
# its status line on the top row, the ball and its prompt on row 10 standing still, and
# where their white begins and ends in both gives the picture's scale and place. At 1366x768 (1.6 window
# pixels a game pixel) every one-game-pixel stroke of the status line, across and down,
# must come out 1 or 2 window pixels wide past its half-way mix, its light adding up to 1.6,
# and mixed only in a window pixel an edge between two game pixels crosses.
# Usage: bash tests/e2e/fullscreen_fill_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

TO_PPM=$E2E_BUILD/indexed_png_to_ppm
[ -x "$TO_PPM" ] || { echo "FAIL: $TO_PPM is not built" >&2; exit 1; }

# waiting_game_fullscreen WIDTHxHEIGHT: the game fullscreen under openbox on a screen of
# that size, a game started and waiting for its first key.
waiting_game_fullscreen() {
    GAME_CONFIG=$(mktemp -d "$E2E_WORK/config.XXXXXX")
    GAME_HOME=$(mktemp -d "$E2E_WORK/home.XXXXXX")
    start_fullscreen "$1"
    press Return
    sleep 1
}

# game_shot NAME N: Scroll Lock, and the game's own screenshot trevlo3-000N.png as a PPM;
# prints its name.
game_shot() {
    local png=""
    press Scroll_Lock
    for _ in $(seq 50); do
        png=$(find "$GAME_HOME" -name "trevlo3-000$2.png" | head -n 1)
        [ -n "$png" ] && break
        sleep 0.1
    done
    [ -n "$png" ] || fail "Scroll Lock wrote no trevlo3-000$2.png under $GAME_HOME"
    "$TO_PPM" "$png" "$E2E_WORK/$1.$BASHPID.$2.ppm" >/dev/null || fail "libpng does not read $png"
    echo "$E2E_WORK/$1.$BASHPID.$2.ppm"
}

# shots_around_scroll_lock NAME: screenshots of the window and the game's own between
# them, window, game, window, game; prints "WINDOW WINDOW GAME GAME". The rain moves
# between them: what both window shots and both of the game's show alike stood still.
shots_around_scroll_lock() {
    local before after first second
    before=$(screenshot "$1") || fail "no screenshot"
    first=$(game_shot "$1" 1) || exit 1
    after=$(screenshot "$1") || fail "no screenshot"
    second=$(game_shot "$1" 2) || exit 1
    echo "$before $after $first $second"
}

# measure MODE WINDOW.ppm WINDOW.ppm GAME.ppm GAME.ppm: the picture measured in python (see
# the top), only where the two window shots and the game's two agree; status 1 when a
# check fails.
#   place: prints "picture WxH at (X, Y), scale SX x SY" from where the white of the
#     text (and the ball) begins and ends in the window and in the game's picture
#   strokes: the one-pixel strokes of the status line at the measured place
measure() {
    python3 - "$@" <<'PYTHON'
import re, sys

def read(path):
    data = open(path, "rb").read()
    h = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    w, ht, maxval = int(h[1]), int(h[2]), int(h[3])
    samples = data[h.end():][::2 if maxval > 255 else 1]
    return w, ht, samples

mode, wpath, apath, gpath, hpath = sys.argv[1:6]
W, H, wpx = read(wpath)
_, _, apx = read(apath)
GW, GH, gpx = read(gpath)
_, _, hpx = read(hpath)
assert (GW, GH) == (640, 480), "the game's screenshot is %dx%d" % (GW, GH)

def wat(x, y):
    i = (y * W + x) * 3
    return tuple(wpx[i:i + 3])

def steady(x, y):
    i = (y * W + x) * 3
    return wpx[i:i + 3] == apx[i:i + 3]

def gat(x, y):
    i = (y * GW + x) * 3
    return tuple(gpx[i:i + 3])

def game_steady(x, y):
    i = (y * GW + x) * 3
    return gpx[i:i + 3] == hpx[i:i + 3]

# White (colour 15) in the game's picture; in the window's, a pixel at least 70 % white
# over black (the grey rain stays below two thirds), where both window shots agree.
gw = [(x, y) for y in range(GH) for x in range(GW)
      if gat(x, y) == (255, 255, 255) and game_steady(x, y)]
ww = [(x, y) for y in range(H) for x in range(W)
      if min(wpx[(y * W + x) * 3:(y * W + x) * 3 + 3]) > 0.7 * 255 and steady(x, y)]
gx0, gx1 = min(x for x, _ in gw), max(x for x, _ in gw)
gy0, gy1 = min(y for _, y in gw), max(y for _, y in gw)
wx0, wx1 = min(x for x, _ in ww), max(x for x, _ in ww)
wy0, wy1 = min(y for _, y in ww), max(y for _, y in ww)
sx = (wx1 + 1 - wx0) / (gx1 + 1 - gx0)
sy = (wy1 + 1 - wy0) / (gy1 + 1 - gy0)
left, top = wx0 - gx0 * sx, wy0 - gy0 * sy
width, height = 640 * sx, 480 * sy
if mode == "place":
    print("picture %.0fx%.0f at (%.0f, %.0f), scale %.3f x %.3f" % (width, height, left, top, sx, sy))
    sys.exit(0)

# The strokes: the scale snapped to whole window pixels of the picture (1024/640 at
# 1366x768), the place to whole pixels.
s = round(height) / 480
left, top = round(left), round(top)

def span(first, g):
    """Game pixel g's window pixels [a, b) on an axis starting at `first`."""
    return first + g * s, first + (g + 1) * s

def part(c, a, b):
    """How much of stroke colour a the window colour c holds over the neighbours' b."""
    d = [x - y for x, y in zip(a, b)]
    n = sum(v * v for v in d)
    return sum((x - y) * v for x, y, v in zip(c, b, d)) / n

widths, lights, stray = {}, [], 0
for across in (True, False):
    for gy in range(0, 16):
        for gx in range(1, 639):
            # A one-pixel stroke: its neighbours either side along the axis alike and
            # another colour, the rows (columns) beside it the same over those three.
            if across:
                line = [gat(gx + k, gy) for k in (-1, 0, 1)]
                if gy in (0, 15):
                    continue
                beside = [[gat(gx + k, gy + j) for k in (-1, 0, 1)] for j in (-1, 1)]
            else:
                if gy in (0, 15) or gx in (0, 639):
                    continue
                line = [gat(gx, gy + k) for k in (-1, 0, 1)]
                beside = [[gat(gx + j, gy + k) for k in (-1, 0, 1)] for j in (-1, 1)]
            # The text's white (the rain, grey, falls in the game's shot elsewhere than in
            # the window's).
            a, b = line[1], line[0]
            if a != (255, 255, 255) or a == b or line[2] != b or any(row != line for row in beside):
                continue
            if not all(game_steady(gx + i, gy + j) for i in (-1, 0, 1) for j in (-1, 0, 1)):
                continue
            if across:
                lo, hi = span(left, gx)
                other = int(top + (gy + 0.5) * s)
                pixel = lambda d: wat(d, other)
            else:
                lo, hi = span(top, gy)
                other = int(left + (gx + 0.5) * s)
                pixel = lambda d: wat(other, d)
            around = range(int(lo) - 1, int(hi) + 2)
            if not all(steady(d, other) if across else steady(other, d) for d in around):
                continue
            wide, light = 0, 0.0
            for d in around:
                t = part(pixel(d), a, b)
                wide += t > 0.5
                light += max(0.0, min(1.0, t))
                mixed = 0.02 < t < 0.98
                edge = d < lo < d + 1 or d < hi < d + 1
                stray += mixed and not edge
            widths[wide] = widths.get(wide, 0) + 1
            lights.append(light)
count = sum(widths.values())
print("  %d one-pixel strokes in the status line: %s window pixels wide; light %.2f to %.2f "
      "window pixels (scale %.2f); mixed away from an edge: %d"
      % (count, ", ".join("%d of them %d" % (n, w) for w, n in sorted(widths.items())),
         min(lights), max(lights), s, stray))
sys.exit(0 if count >= 30 and set(widths) <= {1, 2} and stray == 0 and
         max(abs(l - s) for l in lights) <= 0.05 else 1)
PYTHON
}

# fills SIZE: the picture measured fullscreen on a screen of SIZE spans at least 99 % of
# its height (its width on a screen taller than 4:3) and lies on the screen.
fills() {
    waiting_game_fullscreen "$1"
    local shots out w h width height left top
    shots=$(shots_around_scroll_lock fill) || exit 1
    # shellcheck disable=SC2086 # two file names
    out=$(measure place $shots) || fail "could not measure the picture: $out"
    w=${1%x*} h=${1#*x}
    read -r width height left top <<<"$(echo "$out" | sed 's/picture \([0-9]*\)x\([0-9]*\) at (\(-*[0-9]*\), \(-*[0-9]*\)).*/\1 \2 \3 \4/')"
    note "$1: $out, $((height * 1000 / h / 10)).$((height * 1000 / h % 10)) % of the height"
    [ $((height * 100)) -ge $((h * 99)) ] || fail "the picture is $height of $h rows"
    if [ "$top" -lt -1 ] || [ $((top + height)) -gt $((h + 1)) ] ||
        [ "$left" -lt -1 ] || [ $((left + width)) -gt $((w + 1)) ]; then
        fail "the picture leaves the screen: $out"
    fi
    press F12
    expect_exit 0 3
}

# strokes SIZE: the status line's one-pixel strokes at SIZE.
strokes() {
    waiting_game_fullscreen "$1"
    local shots out
    shots=$(shots_around_scroll_lock strokes) || exit 1
    # shellcheck disable=SC2086 # two file names
    out=$(measure strokes $shots)
    local status=$?
    note "${out#"${out%%[! ]*}"}"
    [ "$status" -eq 0 ] || { keep_for_inspection "${shots%% *}" strokes; fail "uneven strokes: $out"; }
    press F12
    expect_exit 0 3
}

# What the sharp scale costs: tools/measure.py's fullscreen figures, a running game on
# 1920x1080 at the sharp scale and at whole factor 2 (--scale whole) among them, printed
# with their ratio (target 1.5x). Like every CPU figure they move with the machine's load,
# so they fail nothing; the scenario fails only when they could not be measured.
sharp_scale_costs() {
    local out
    out=$(python3 "$(dirname "$0")/../../tools/measure.py" "$E2E_BUILD" 5 --fullscreens 2>&1) ||
        fail "tools/measure.py could not measure: $out"
    while IFS= read -r line; do note "$line"; done <<<"$out"
    case $out in
    *"sharp against whole factor 2"*) ;;
    *) fail "no ratio measured: $out" ;;
    esac
}

fills_1366() { fills 1366x768; }
fills_1600() { fills 1600x900; }
fills_1920() { fills 1920x1080; }
fills_1280() { fills 1280x800; }
fills_2560() { fills 2560x1440; }
strokes_1366() { strokes 1366x768; }
# Through SDL's renderer (as with a graphics card; here its software renderer, asked for by
# name): the same strokes.
strokes_1366_renderer() {
    export SDL_RENDER_DRIVER=software
    strokes 1366x768
}

run_scenario "fullscreen 1366x768: the picture fills the height" fills_1366
run_scenario "fullscreen 1600x900: the picture fills the height" fills_1600
run_scenario "fullscreen 1920x1080: the picture fills the height" fills_1920
run_scenario "fullscreen 1280x800: the picture fills the height" fills_1280
run_scenario "fullscreen 2560x1440: the picture fills the height" fills_2560
run_scenario "fullscreen 1366x768: one-pixel strokes 1 or 2 pixels wide" strokes_1366
run_scenario "fullscreen 1366x768 through SDL's renderer: the same strokes" strokes_1366_renderer
run_scenario "fullscreen: what the sharp scale costs against whole factor 2" sharp_scale_costs
e2e_summary
