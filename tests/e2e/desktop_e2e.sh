# The game on a player's desktop: fullscreen on a laptop's screen the picture fills the
# height, sharp, each game pixel read back at its centre; at a whole factor it is the
# whole-factor picture, pixel for pixel; the window carries the game's icon; Scroll Lock
# writes a compressed screenshot into the pictures folder and never overwrites one.
# Usage: bash tests/e2e/desktop_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

WHITE=15
TO_PPM=$E2E_BUILD/indexed_png_to_ppm
[ -x "$TO_PPM" ] || { echo "FAIL: $TO_PPM is not built" >&2; exit 1; }

# A laptop's screen: the largest whole factor is 1, which would leave most of it black;
# the sharp picture spans the whole height, and every game pixel of the title and the
# menu's selector holds its palette colour at its centre (screen_text_check reads the
# picture where the game puts it: 1024x768 at (171, 0) on 1366x768).
fills_the_height() {
    start_fullscreen "$1"
    local shot out height
    shot=$(screenshot fullscreen) || fail "no screenshot"
    out=$("$CHECK" "$shot" 11 29 $WHITE "-> Play Game  " 3) || fail "the selector is not at its place: $out"
    note "$(echo "$out" | tail -n 1)"
    echo "$out" | tail -n 1 | grep -q "scale sharp fractional" || fail "not the sharp scale: $out"
    height=$(echo "$out" | tail -n 1 | sed 's/.*picture [0-9]*x\([0-9]*\) at.*/\1/')
    [ $((height * 100)) -ge $((${1#*x} * 95)) ] || fail "the picture is $height of ${1#*x} rows"
    note "the picture spans $height of ${1#*x} rows"
    local geometry
    geometry=$(echo "$out" | tail -n 1 | sed 's/.*picture \([0-9]*\)x\([0-9]*\) at (\([0-9]*\), \([0-9]*\)).*/\3,\4,\1,\2/')
    picture_check sharp "$shot" "$geometry" || fail "the picture is smeared"
    press F12
    expect_exit 0 3
}
laptop_1366() { fills_the_height 1366x768; }
laptop_1280() { fills_the_height 1280x800; }
laptop_1600() { fills_the_height 1600x900; }
# Through SDL's renderer (as with a graphics card; here its software renderer, asked for by
# name): our scaler's picture in a texture of its size, drawn one to one, the same picture.
through_the_renderer() {
    export SDL_RENDER_DRIVER=software
    fills_the_height 1366x768
}

# picture_check MODE SHOT ARGUMENT...: checks of the screenshot's pixels (a PPM of 8 or
# 16 bits a sample) against the game's 16 colours, in python; status 1 when one fails.
#   sharp X,Y,W,H: in the title's cells (row 9 from column 29) of the picture WxH at (X, Y),
#     at least 35 % of the lit pixels are exact palette colours (about half are: the 1-px
#     strokes of the font are one pure and one mixed column): a picture smoothed all over
#     has mixes at every edge of every glyph, the sharp one only where two game pixels meet
#   whole: at (0, 32) every game pixel is a 2x2 block of one palette colour, the bars black
picture_check() {
    python3 - "$@" <<'PYTHON'
import re, sys
mode, path = sys.argv[1], sys.argv[2]
data = open(path, "rb").read()
header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
width, height, maxval = int(header[1]), int(header[2]), int(header[3])
step = 2 if maxval > 255 else 1
samples = data[header.end():][::step]
vga = {(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
       (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
       (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)}
def at(x, y):
    i = (y * width + x) * 3
    return tuple(samples[i:i + 3])
if mode == "sharp":
    x, y, w, h = map(int, sys.argv[3].split(","))
    inked = exact = 0
    for py in range(y + 128 * h // 480, y + 144 * h // 480):
        for px in range(x + 224 * w // 640, x + 392 * w // 640):
            c = at(px, py)
            if c != (0, 0, 0):
                inked += 1
                exact += c in vga
    share = 100 * exact // max(inked, 1)
    print("  %d %% of the %d lit pixels of the title are palette colours" % (share, inked))
    sys.exit(0 if inked > 500 and share >= 35 else 1)
bad = 0
for gy in range(480):
    for gx in range(640):
        c = at(2 * gx, 32 + 2 * gy)
        if c not in vga or at(2 * gx + 1, 32 + 2 * gy) != c or at(2 * gx, 33 + 2 * gy) != c \
                or at(2 * gx + 1, 33 + 2 * gy) != c:
            bad += 1
bars = sum(at(x, y) != (0, 0, 0) for y in list(range(32)) + list(range(992, 1024)) for x in range(width))
print("  game pixels not a 2x2 block of a palette colour: %d; lit pixels in the bars: %d" % (bad, bars))
sys.exit(0 if bad == 0 and bars == 0 else 1)
PYTHON
}

# 1280x1024 takes the whole factor 2 (960 of 1024 rows): every game pixel a 2x2 block of
# one palette colour at (0, 32), black bars above and below, as before the sharp scale.
whole_factor_unchanged() {
    start_fullscreen 1280x1024
    local shot
    shot=$(screenshot whole) || fail "no screenshot"
    "$CHECK" "$shot" 11 29 $WHITE "-> Play Game  " 3 | tail -n 1 | grep -q "scale 2, picture 1280x960 at (0, 32)" ||
        fail "not the whole factor 2 at (0, 32): $("$CHECK" "$shot" 11 29 $WHITE "-> Play Game  " 3 | tail -n 1)"
    picture_check whole "$shot" || fail "the whole-factor picture is not whole 2x2 blocks of palette colours"
    press F12
    expect_exit 0 3
}

# The window's icon: every size the game embeds, in _NET_WM_ICON.
the_window_has_the_games_icon() {
    start_display 1024x768
    start_game
    expect_text 9 29 $WHITE "$TITLE" 3
    local sizes
    sizes=$(xprop -id "$WINDOW" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
    [ "$sizes" = "Icon (16 x 16) Icon (24 x 24) Icon (32 x 32) Icon (48 x 48) Icon (64 x 64) Icon (128 x 128) " ] || fail "_NET_WM_ICON holds: $sizes"
    note "_NET_WM_ICON: $sizes"
    press F12
    expect_exit 0 3
}

# Scroll Lock: into XDG_PICTURES_DIR/trevlo3 of user-dirs.dirs, compressed, read back
# through libpng as the picture's indices, beside a file of that name it keeps.
scroll_lock_writes_into_the_pictures_folder() {
    start_display 1024x768
    GAME_CONFIG=$(mktemp -d "$E2E_WORK/config.XXXXXX")
    GAME_HOME=$(mktemp -d "$E2E_WORK/home.XXXXXX")
    # shellcheck disable=SC2016 # the file holds $HOME itself, as xdg-user-dirs writes it
    printf '# made by the test\nXDG_PICTURES_DIR="$HOME/Bilder"\n' >"$GAME_CONFIG/user-dirs.dirs"
    local folder=$GAME_HOME/Bilder/trevlo3
    mkdir -p "$folder"
    echo "not ours" >"$folder/trevlo3-0001.png"
    start_game
    expect_text 11 29 $WHITE "-> Play Game  "
    press Scroll_Lock
    local shot=$folder/trevlo3-0002.png
    wait_for_file "$shot" || fail "no trevlo3-0002.png in $folder: $(find "$GAME_HOME")"
    [ "$(cat "$folder/trevlo3-0001.png")" = "not ours" ] || fail "trevlo3-0001.png was overwritten"
    grep -qF "$shot" "$GAME_DIR.stderr" || fail "stderr does not name the file: $(cat "$GAME_DIR.stderr")"
    [ ! -e "$GAME_DIR/trevlo3-0001.png" ] && [ ! -e "$GAME_HOME/Pictures" ] || fail "a screenshot went elsewhere"
    local bytes out
    bytes=$(stat -c %s "$shot")
    [ "$bytes" -lt 20000 ] || fail "the menu's screenshot takes $bytes bytes"
    out=$("$TO_PPM" "$shot" "$GAME_DIR.shot.ppm") || fail "libpng does not read it as the picture: $out"
    "$CHECK" "$GAME_DIR.shot.ppm" 9 29 $WHITE "$TITLE" 3 >/dev/null || fail "the title is not in the PNG"
    "$CHECK" "$GAME_DIR.shot.ppm" 11 29 $WHITE "-> Play Game  " 3 >/dev/null || fail "the selector is not in the PNG"
    press F12
    expect_exit 0 3
    note "Scroll Lock wrote $shot, $bytes bytes ($out), beside a trevlo3-0001.png it kept"
}

run_scenario "fullscreen 1366x768: the sharp picture fills the height" laptop_1366
run_scenario "fullscreen 1280x800: the sharp picture fills the height" laptop_1280
run_scenario "fullscreen 1600x900: the sharp picture fills the height" laptop_1600
run_scenario "fullscreen 1366x768 through SDL's renderer: the same sharp picture" through_the_renderer
run_scenario "fullscreen 1280x1024: the whole factor 2, pixel for pixel" whole_factor_unchanged
run_scenario "the window has the game's icon" the_window_has_the_games_icon
run_scenario "Scroll Lock writes into the pictures folder" scroll_lock_writes_into_the_pictures_folder
e2e_summary
