#!/bin/sh
# Builds everything and runs every test: unit tests on the headless host, the soak, the save
# under faults and the end-to-end tests in a real window under Xvfb; then the web page in
# headless Chromium and the WebAssembly replay against the native one; then the Debian package;
# then the Windows game in wine (tests/windows); then a minute of fuzzing the settings file
# and 20 s of every other file and command line the game and the replay read; then the unit
# tests, the soak and the save under faults again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
started=$(date +%s)
step() {
    echo "== $1 ($(($(date +%s) - started)) s in)"
}

"$here/tools/install-deps.sh" test

step "build and test"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" -j"$jobs"
(cd "$here/build" && ctest --output-on-failure -j"$jobs")

# The game in a web browser: the page built with emscripten and its size; the replay built
# to WebAssembly against the native one under node, byte for byte; the page played in
# headless Chromium and Firefox (first picture, pace, cost, the file in the browser's
# storage, the pause while hidden, a gamepad, offline; touch on an emulated phone).
step "build and test the web page"
sh "$here/tools/build-web.sh"
sh "$here/tests/web/size.sh" "$here/build-web/site"
node "$here/tests/web/exactness.mjs" "$here/build-web" "$here/build"
node "$here/tests/web/page_test.mjs" "$here/build-web/site" "$here/build"

# The .deb built as a packager builds it (the game alone, from scratch), checked with
# lintian and the desktop's validators, then installed, started as the desktop menu
# starts it, and purged again (installing needs root, as in CI).
step "build and check the Debian package"
sh "$here/tools/package.sh"
bash "$here/tests/package/package_test.sh" "$here"/build-package/trevlo3_*_amd64.deb "$here/build"

# The game for Windows: cross-built with mingw-w64 (SDL2, zlib and libpng from Debian's
# sources, built once per run), its unit tests and replay in wine against the native ones,
# its window, the zip and the installer in wine under Xvfb.
step "build and test the Windows game"
sh "$here/tools/build-windows.sh"
bash "$here/tests/windows/run_all.sh" "$here/build"

# The fuzz targets work in a folder of their own: every path they are given is absolute. New
# inputs they find go to build-fuzz/corpus-NAME, a finding to build-fuzz/NAME-crash-* and
# fails the run. (tools/fuzz-campaign.sh runs them for longer.)
# Usage: fuzz NAME SECONDS (the target NAME_fuzz, its seeds in fuzz/corpus/NAME)
fuzz() {
    mkdir -p "$here/build-fuzz/corpus-$1"
    if ! "$here/build-fuzz/$1_fuzz" -max_total_time="$2" -rss_limit_mb=1024 -timeout=10 \
        -artifact_prefix="$here/build-fuzz/$1-" "$here/build-fuzz/corpus-$1" \
        "$here/fuzz/corpus/$1" >"$here/build-fuzz/$1-fuzz.log" 2>&1; then
        tail -n 60 "$here/build-fuzz/$1-fuzz.log"
        echo "$1_fuzz found a fault; its input is in $here/build-fuzz/" >&2
        return 1
    fi
    tail -n 2 "$here/build-fuzz/$1-fuzz.log"
}

# Side by side, one process each: the settings file for a minute, the others for 20 seconds.
step "fuzz every file and command line the game and the replay read"
cmake -S "$here/fuzz" -B "$here/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$here/build-fuzz" -j"$jobs"
pids=
fuzz settings 60 &
pids="$pids $!"
for target in recording key_script window_conf user_dirs command_line replay_command_line random; do
    fuzz "$target" 20 &
    pids="$pids $!"
done
fuzz_failed=0
for pid in $pids; do
    wait "$pid" || fuzz_failed=1
done
[ "$fuzz_failed" -eq 0 ] || exit 1

# Asserts stay on here (no NDEBUG): the tables check their indexes. The e2e tests run on
# the build above; here every report of a sanitizer ends the test that made it.
step "build and test under the sanitizers"
cmake -S "$here" -B "$here/build-sanitize" -DTREVLO_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" >/dev/null
for target in trevlo3_tests trevlo3_soak trevlo3_fault_tests trevlo3_icons_tests trevlo3-replay; do
    cmake --build "$here/build-sanitize" -j"$jobs" --target "$target"
done
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
(cd "$here/build-sanitize" && ctest --output-on-failure -j"$jobs" -E '^(e2e|bench)\.')
