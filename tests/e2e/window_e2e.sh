# The window as a player meets it: PrintScreen writes the picture as an indexed PNG
# (with --here into the current folder) and never overwrites a file; the window's size comes back at the next start, made
# to fit the desktop; --fullscreen and --window choose for one run; without a session bus
# the game starts none.
# Usage: bash tests/e2e/window_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

WHITE=15

# png_to_ppm PNG PPM: decodes our indexed PNG (stored or compressed deflate alike) and
# checks it: 640x480, a palette of the game's 16 colours, every pixel an index of it.
# Writes the picture through its palette as a PPM for the screen check.
png_to_ppm() {
    python3 - "$1" "$2" <<'PYTHON'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
at, chunks = 8, {}
while at < len(data):
    length, kind = struct.unpack(">I4s", data[at:at + 8])
    body = data[at + 8:at + 8 + length]
    crc = struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]
    assert zlib.crc32(kind + body) == crc, "bad CRC in %s" % kind
    chunks.setdefault(kind, b"")
    chunks[kind] += body
    at += 12 + length
width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
assert (width, height) == (640, 480), "size %dx%d" % (width, height)
assert colour == 3, "not an indexed PNG (colour type %d)" % colour
palette = chunks[b"PLTE"]
vga = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
       (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
       (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]
assert [tuple(palette[i:i + 3]) for i in range(0, len(palette), 3)] == vga, "not the game's palette"
raw = zlib.decompress(chunks[b"IDAT"])
stride = width * depth // 8
indices = []
for y in range(height):
    row = raw[y * (stride + 1):(y + 1) * (stride + 1)]
    assert row[0] == 0, "row %d is filtered" % y
    for byte in row[1:]:
        indices += [byte >> 4, byte & 15] if depth == 4 else [byte]
assert max(indices) < 16
with open(sys.argv[2], "wb") as out:
    out.write(b"P6\n640 480\n255\n")
    out.write(bytes(c for i in indices for c in vga[i]))
print("indices used: %s" % sorted(set(indices)))
PYTHON
}

printscreen_writes_the_menu_as_indices() {
    start_display 1024x768
    local dir
    dir=$(mktemp -d "$E2E_WORK/game.XXXXXX")
    echo "not ours" >"$dir/trevlo3-0001.png"
    # --here: into the current folder, not the pictures folder.
    GAME_ARGS=(--here)
    start_game_in "$dir"
    expect_text 11 29 $WHITE "-> Play Game  "
    press Print
    wait_for_file "$dir/trevlo3-0002.png" || fail "no trevlo3-0002.png; the folder holds: $(ls "$dir")"
    [ "$(cat "$dir/trevlo3-0001.png")" = "not ours" ] || fail "trevlo3-0001.png was overwritten"
    grep -q "trevlo3-0002.png" "$GAME_DIR.stderr" || fail "stderr does not name the file: $(cat "$GAME_DIR.stderr")"
    [ "$(wc -l <"$GAME_DIR.stderr")" -eq 1 ] || fail "more than one line on stderr: $(cat "$GAME_DIR.stderr")"
    local out
    out=$(png_to_ppm "$dir/trevlo3-0002.png" "$dir/shot.ppm") || fail "the PNG is not right: $out"
    note "$out"
    # Rain drawn after the texts may nick a few of their cells.
    "$CHECK" "$dir/shot.ppm" 9 29 $WHITE "$TITLE" 3 >/dev/null || fail "the title is not in the PNG"
    "$CHECK" "$dir/shot.ppm" 11 29 $WHITE "-> Play Game  " 3 >/dev/null ||
        fail "the menu's selector is not in the PNG"
    press Print
    wait_for_file "$dir/trevlo3-0003.png" || fail "a second PrintScreen wrote no trevlo3-0003.png"
    press F12
    expect_exit 0 3
    note "PrintScreen wrote trevlo3-0002.png and trevlo3-0003.png beside a trevlo3-0001.png it kept"
}

a_resized_window_comes_back_at_that_size() {
    start_display 1280x1024
    GAME_CONFIG=$(mktemp -d "$E2E_WORK/config.XXXXXX")
    start_game
    expect_window_size 1280 960
    xdotool windowsize --sync "$WINDOW" 900 700 || fail "xdotool could not resize the window"
    expect_text 11 29 $WHITE "-> Play Game  "
    press F12
    expect_exit 0 3
    grep -qx "width 900" "$GAME_CONFIG/trevlo3/window.conf" &&
        grep -qx "height 700" "$GAME_CONFIG/trevlo3/window.conf" &&
        grep -qx "fullscreen no" "$GAME_CONFIG/trevlo3/window.conf" ||
        fail "window.conf holds: $(cat "$GAME_CONFIG/trevlo3/window.conf")"
    start_game
    expect_window_size 900 700
    press F12
    expect_exit 0 3

    # Too big for this desktop: made to fit it.
    printf 'width 5000\nheight 4000\nfullscreen no\n' >"$GAME_CONFIG/trevlo3/window.conf"
    start_game
    expect_window_size 1280 1024
    press F12
    expect_exit 0 3

    # Remembered fullscreen, but --window for this run: a window, and fullscreen stays remembered.
    printf 'width 800\nheight 600\nfullscreen yes\n' >"$GAME_CONFIG/trevlo3/window.conf"
    GAME_ARGS=(--window)
    start_game
    expect_window_size 800 600
    press F12
    expect_exit 0 3
    grep -qx "fullscreen yes" "$GAME_CONFIG/trevlo3/window.conf" ||
        fail "--window was remembered: $(cat "$GAME_CONFIG/trevlo3/window.conf")"
    grep -qx "width 800" "$GAME_CONFIG/trevlo3/window.conf" ||
        fail "the size was lost: $(cat "$GAME_CONFIG/trevlo3/window.conf")"

    # Only a window manager shows a window fullscreen.
    start_window_manager
    GAME_ARGS=()
    start_game
    expect_window_size 1280 1024
    press F12
    expect_exit 0 3
    GAME_ARGS=(--window)
    start_game
    expect_window_size 800 600
    press F12
    expect_exit 0 3
}

# pointer_shown: true when the mouse pointer's picture (XFixes) has a visible pixel.
pointer_shown() {
    python3 "$(dirname "$0")/pointer_shown.py"
}

the_pointer_hides_when_still() {
    start_display 1024x768
    start_game
    expect_text 11 29 $WHITE "-> Play Game  "
    xdotool mousemove --window "$WINDOW" 300 200 || fail "xdotool could not move the pointer"
    sleep 0.5
    pointer_shown || fail "the pointer is hidden right after it moved"
    sleep 2.5
    pointer_shown && fail "the pointer still shows after 3 s without motion"
    xdotool mousemove --window "$WINDOW" 320 220
    sleep 0.5
    pointer_shown || fail "the pointer did not come back when it moved"
    note "the pointer shows while it moves and hides after two seconds still"
    press F12
    expect_exit 0 3
}

# A desktop without a session bus (a bare X server, X over ssh): the game starts none.
# libdbus would run dbus-launch from the PATH, a fork before the first picture and a bus
# daemon left behind; here a dbus-launch that only notes it was run.
no_session_bus_is_started() {
    local bin=$E2E_WORK/bin.$BASHPID
    mkdir -p "$bin"
    printf '#!/bin/sh\ntouch "%s/dbus-launch-ran"\nexit 1\n' "$bin" >"$bin/dbus-launch"
    chmod +x "$bin/dbus-launch"
    unset DBUS_SESSION_BUS_ADDRESS
    export XDG_RUNTIME_DIR=$bin PATH=$bin:$PATH # a runtime folder that holds no bus
    start_display 1024x768
    start_game
    expect_text 9 29 $WHITE "$TITLE" 3
    press F12
    expect_exit 0 3
    [ ! -e "$bin/dbus-launch-ran" ] || fail "the game ran dbus-launch"
    note "no dbus-launch was run"
}

run_scenario "PrintScreen writes the menu as palette indices" printscreen_writes_the_menu_as_indices
run_scenario "a resized window comes back at that size" a_resized_window_comes_back_at_that_size
run_scenario "the pointer hides when still" the_pointer_hides_when_still
run_scenario "no session bus: none is started" no_session_bus_is_started
e2e_summary
