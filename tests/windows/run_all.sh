#!/bin/bash
# Every Windows test, after sh tools/build-windows.sh: the unit tests in wine (ctest in
# build-windows/game), the replay's exactness against the native one, the game's window,
# what a player downloads, the installer, and the toolchain's smoke program.
# Usage: bash tests/windows/run_all.sh [NATIVE_BUILD_DIR]   (default build/)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
native=${1:-$root/build}
out=$root/build-windows
version=$(sed -n 's/^project(trevlo3 VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
failed=0
started=$SECONDS
step() {
    echo "== windows: $1 ($((SECONDS - started)) s in)"
    shift
    "$@" || failed=$((failed + 1))
}
jobs=$(nproc)
step "unit tests in wine" bash -c "cd '$out/game' && ctest --output-on-failure -j$jobs"
step "exactness of the replay" bash "$here/exactness.sh" "$out/trevlo3-replay.exe" "$native"
step "the game's window" bash "$here/game_test.sh" "$out" "$native"
step "the downloads" bash "$here/package_test.sh" "$out"
step "the installer" bash "$here/installer_test.sh" "$out/trevlo3-$version-setup.exe"
step "the toolchain's smoke program" bash "$here/smoke_test.sh"
echo "== windows: $failed steps failed ($((SECONDS - started)) s)"
[ "$failed" -eq 0 ]
