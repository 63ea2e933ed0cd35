# The play command on a machine with only the game's packages: tools/play.sh configures
# and builds the game alone in a folder of its own, with GoogleTest, Google Benchmark and
# Python absent (CMake told not to find them, no python3 on the PATH, and the configure
# stopped at any other package than SDL2 and libpng), then starts it: its window shows the
# title, and F12 ends it with status 0.
# Usage: bash tests/e2e/play_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
WHITE=15
# Configuring and building the game alone from nothing, at a shared machine's pace.
BUILD_SECONDS=500

# path_without_python: a folder of links to every program on the PATH but Python's;
# prints it.
path_without_python() {
    local bin=$E2E_WORK/bin dir program name
    mkdir -p "$bin"
    IFS=: read -ra dirs <<<"$PATH"
    for dir in "${dirs[@]}"; do
        for program in "$dir"/*; do
            name=${program##*/}
            case $name in python*) continue ;; esac
            [ -x "$program" ] && [ ! -e "$bin/$name" ] && ln -s "$program" "$bin/$name"
        done
    done
    echo "$bin"
}

# start_play BUILD: tools/play.sh in a fresh folder with only the game's packages, and
# its window once the build is done.
start_play() {
    local build=$1 path
    path=$(path_without_python)
    GAME_DIR=$(mktemp -d "$E2E_WORK/game.XXXXXX")
    (cd "$GAME_DIR" && exec env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 PATH="$path" \
        HOME="$GAME_DIR.home" XDG_CONFIG_HOME="$GAME_DIR.config" CMAKE_BUILD_PARALLEL_LEVEL=6 \
        sh "$SOURCE/tools/play.sh" "$build" \
        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_GMock=ON \
        -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON \
        -DCMAKE_DISABLE_FIND_PACKAGE_Python=ON -DCMAKE_DISABLE_FIND_PACKAGE_PythonInterp=ON \
        -DCMAKE_PROJECT_TOP_LEVEL_INCLUDES="$SOURCE/dist/game-only.cmake") \
        >"$GAME_DIR.stdout" 2>"$GAME_DIR.stderr" &
    GAME_PID=$!
    local tenths=0
    while [ "$tenths" -lt $((BUILD_SECONDS * 10)) ]; do
        WINDOW=$(xdotool search --name "^$TITLE\$" 2>/dev/null | head -n 1)
        [ -n "$WINDOW" ] && break
        if ! kill -0 "$GAME_PID" 2>/dev/null; then
            tail -n 20 "$GAME_DIR.stdout" >&2
            fail "play.sh ended before the game showed a window: $(tail -n 20 "$GAME_DIR.stderr")"
        fi
        sleep 0.5
        tenths=$((tenths + 5))
    done
    [ -n "$WINDOW" ] || fail "no window named \"$TITLE\" within $BUILD_SECONDS s"
    note "window shown after $((tenths / 10)) s of configuring and building"
    timeout 5 xdotool windowfocus --sync "$WINDOW" >/dev/null 2>&1 ||
        note "could not confirm the keyboard focus; keys may still arrive"
}

play_builds_the_game_alone_and_starts_it() {
    local build=$E2E_WORK/build-play
    start_display 1024x768
    start_play "$build"
    expect_text 9 29 $WHITE "$TITLE" 3
    press F12
    expect_exit 0 10
    grep -qs "^BUILD_TESTING:BOOL=OFF$" "$build/CMakeCache.txt" ||
        fail "$build is not configured with BUILD_TESTING=OFF"
    [ ! -e "$build/trevlo3_tests" ] || fail "the play build built the unit tests"
    note "the play build holds the game alone"
}

run_scenario "play.sh builds the game alone and starts it" play_builds_the_game_alone_and_starts_it
e2e_summary
