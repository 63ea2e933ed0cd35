#!/bin/sh
# Cross-builds the game for 64-bit Windows with mingw-w64 into build-windows/. SDL2 is
# built once, statically, from Debian's own source of the native libsdl2-dev's version,
# into build-windows/sdl2/prefix; later runs reuse it.
# Usage: sh tools/build-windows.sh
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out=$here/build-windows
toolchain=$here/tools/windows/mingw-w64-x86_64.cmake
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

sdl_version=""
sdl=$out/sdl2
sdl_prefix=$sdl/prefix
# find_package(SDL2 CONFIG) looks here: SDL2::SDL2-static and SDL2::SDL2main.
sdl_config_dir=$sdl_prefix/lib/cmake/SDL2

install_tools() {
    sh "$here/tools/install-deps.sh" windows
}

# The Windows SDL2 matches the one the Linux build links, so both hosts behave alike.
native_sdl_version() {
    dpkg-query -W -f='${source:Version}' libsdl2-dev
}

# The first Debian mirror the machine's own apt uses (one-line or deb822 sources), so
# the source comes from where its packages come from.
debian_mirror() {
    {
        cat /etc/apt/sources.list 2>/dev/null || true
        cat /etc/apt/sources.list.d/*.sources 2>/dev/null || true
    } | awk '
        /^deb[ \t]/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }
        /^URIs:/ && $2 !~ /security/ { print $2; exit }' | grep -m1 . ||
        echo http://deb.debian.org/debian
}

# apt with a sources list, lists and cache of its own inside the build folder: apt checks
# the source against the signed Release file of the machine's own keyring, and the
# machine's own sources and lists stay untouched. It needs no root; run as root, it
# downloads as root, since apt's own _apt user may not reach the build folder.
private_apt() {
    apt-get -q -o APT::Sandbox::User="$(id -un)" \
        -o Dir::Etc::SourceList="$sdl/apt/sources.list" \
        -o Dir::Etc::SourceParts="$sdl/apt/sources.list.d" \
        -o Dir::State::Lists="$sdl/apt/lists" \
        -o Dir::Cache="$sdl/apt/cache" \
        "$@"
}

fetch_sdl_source() {
    [ -f "$sdl/src/$sdl_version/CMakeLists.txt" ] && return 0
    mkdir -p "$sdl/apt/sources.list.d" "$sdl/apt/lists/partial" \
        "$sdl/apt/cache/archives/partial" "$sdl/src"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
        "$(debian_mirror) bookworm main" >"$sdl/apt/sources.list"
    private_apt update
    rm -rf "$sdl/src/unpack"
    mkdir -p "$sdl/src/unpack"
    (cd "$sdl/src/unpack" && private_apt source "libsdl2=$sdl_version")
    mv "$sdl/src/unpack"/libsdl2-*/ "$sdl/src/$sdl_version"
    # The unpacked source is all that is kept: the lists and the archives go.
    rm -rf "$sdl/src/unpack" "$sdl/apt"
}

# logged LOG COMMAND...: runs COMMAND into LOG, showing its end when it fails.
logged() {
    log=$1
    shift
    "$@" >"$log" 2>&1 && return 0
    tail -n 30 "$log" >&2
    echo "failed: $* (all of it in $log)" >&2
    exit 1
}

# Static libSDL2.a and libSDL2main.a, so the game is one .exe with no DLL beside it.
build_sdl() {
    stamp=$sdl_prefix/built-$sdl_version
    [ -f "$stamp" ] && return 0
    logged "$sdl/configure.log" cmake -S "$sdl/src/$sdl_version" -B "$sdl/build-$sdl_version" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$sdl_prefix" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
    logged "$sdl/build.log" cmake --build "$sdl/build-$sdl_version" -j"$jobs"
    logged "$sdl/install.log" cmake --install "$sdl/build-$sdl_version"
    touch "$stamp"
}

# The game itself goes here once its sources build for Windows:
#   cmake -S "$here" -B "$out/game" -DCMAKE_BUILD_TYPE=Release \
#       -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DSDL2_DIR="$sdl_config_dir"
#   cmake --build "$out/game" -j"$jobs" --target trevlo3
#   x86_64-w64-mingw32-strip -o "$out/trevlo3.exe" "$out/game/trevlo3.exe"
# and then the installer around it:
#   makensis -V2 -DVERSION=... -DEXE="$out/trevlo3.exe" -DICON=... \
#       -DOUTFILE="$out/trevlo3-VERSION-setup.exe" "$here/tools/windows/installer.nsi"
build_game() {
    :
}

install_tools
sdl_version=$(native_sdl_version)
fetch_sdl_source
build_sdl
echo "SDL2 $sdl_version for Windows: $sdl_config_dir"
build_game
