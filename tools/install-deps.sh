#!/bin/sh
# Installs the Debian packages the game and its tests need, where missing.
# Usage: tools/install-deps.sh [play|package|test]
set -eu

# The game alone needs a compiler, CMake and SDL2; the replay beside it libpng.
want="g++ cmake make libsdl2-dev"
if [ "${1:-test}" != package ]; then
    want="$want libpng-dev"
fi
# The Debian package (tools/package.sh): shlibdeps and the build flags come from
# dpkg-dev; CPack finds the programs with file.
if [ "${1:-test}" != play ]; then
    want="$want dpkg-dev file"
fi
if [ "${1:-test}" = test ]; then
    # Checking the package: lintian, the desktop entry and metainfo validators, gio to
    # start the game as a desktop menu does, and rsvg-convert for remaking the icons
    # (dist/icons/make-icons.sh).
    want="$want lintian desktop-file-utils appstream libglib2.0-bin librsvg2-bin"
    want="$want libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool imagemagick x11-utils libxdamage1 python3"
    # A small window manager, for the tests of the keyboard focus and of fullscreen.
    want="$want openbox"
    # libFuzzer and its sanitizer runtimes, for the fuzz targets.
    want="$want clang libclang-rt-14-dev"
fi

missing=""
for p in $want; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    run=""
elif command -v sudo >/dev/null 2>&1; then
    run="sudo"
else
    echo "These Debian packages are missing and there is no sudo:$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$run apt-get update -q || true
# shellcheck disable=SC2086
$run apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=900 $missing
