#!/bin/sh
# Installs the Debian packages the game and its tests need, where missing, and the
# npm packages of the browser test from their lock file (tests/web/package-lock.json).
# Usage: tools/install-deps.sh [play|package|web|windows|test]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-test}

# The game alone needs a compiler, CMake, SDL2 and libpng (screenshots, the window's icon).
native="g++ cmake make libsdl2-dev libpng-dev"
# The Debian package (tools/package.sh): shlibdeps and the build flags come from
# dpkg-dev; CPack finds the programs with file.
package="dpkg-dev file"
# The web build: emscripten (Debian's runs with the node that is there, Debian's or
# another one, which is kept) and python3 to serve the page.
web="cmake make emscripten python3"
command -v node >/dev/null 2>&1 || web="$web nodejs"
# The Windows build (tools/build-windows.sh): mingw-w64 with POSIX threads for C++20's
# threads, dpkg-dev to unpack Debian's SDL2 source (the version of the native
# libsdl2-dev), NSIS and zip for the installer and the zip file, icoutils for the icon;
# its tests run the program and the installer in 64-bit wine under Xvfb.
windows="g++-mingw-w64-x86-64-posix cmake make libsdl2-dev libpng-dev zlib1g-dev dpkg-dev nsis zip icoutils"
# GoogleTest from its source, built for Windows with the game's unit tests.
windows="$windows googletest"
windows="$windows wine wine64 xvfb xauth xdotool imagemagick x11-utils x11-xserver-utils"
case $mode in
play) want=$native ;;
package) want="$native $package" ;;
web) want=$web ;;
windows) want=$windows ;;
*)
    want="$native $package $web"
    # Checking the package: lintian, the desktop entry and metainfo validators, gio to
    # start the game as a desktop menu does, rsvg-convert for remaking the icons
    # (dist/icons/make-icons.sh) and icotool for the test of the Windows icon.
    want="$want lintian desktop-file-utils appstream libglib2.0-bin librsvg2-bin icoutils"
    want="$want libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool imagemagick x11-utils x11-xserver-utils libxdamage1"
    # A small window manager, for the tests of the keyboard focus and of fullscreen.
    want="$want openbox"
    # setfacl, getfacl, setfattr, getfattr: a save keeps the file's access list and attributes.
    want="$want acl attr"
    # libFuzzer and its sanitizer runtimes, for the fuzz targets.
    want="$want clang libclang-rt-14-dev"
    # The browser test: Debian's Chromium, driven by playwright-core from npm, and
    # Debian's Firefox ESR, driven by puppeteer-core over WebDriver BiDi; Mesa's software
    # GL through EGL, Firefox's WebGL when headless (tests/web/drivers.mjs).
    want="$want chromium firefox-esr libegl-mesa0 libgl1-mesa-dri"
    command -v npm >/dev/null 2>&1 || want="$want npm"
    ;;
esac

missing=""
for p in $want; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing="$missing $p"
    fi
done
install_npm_packages() {
    [ "$mode" = test ] || return 0
    # Only what the lock file names, never a browser download.
    if [ ! -d "$here/tests/web/node_modules/playwright-core" ] ||
        [ ! -d "$here/tests/web/node_modules/puppeteer-core" ]; then
        (cd "$here/tests/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 \
            npm ci --no-audit --no-fund)
    fi
}

if [ -z "$missing" ]; then
    install_npm_packages
    exit 0
fi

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
install_npm_packages
