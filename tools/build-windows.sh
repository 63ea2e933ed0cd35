#!/bin/sh
# Cross-builds the game for 64-bit Windows with mingw-w64 into build-windows/: trevlo3.exe,
# trevlo3-replay.exe, trevlo3-VERSION-setup.exe and trevlo3-VERSION-windows.zip, and the
# unit tests in build-windows/game (ctest runs them in wine). SDL2, zlib and libpng are
# built once, statically, from Debian's own sources of the native packages' versions,
# into build-windows/sdl2/prefix and build-windows/png/prefix; later runs reuse them.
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
# zlib and libpng, static, for the replay's pictures and the tests that read them back.
png_prefix=$out/png/prefix

install_tools() {
    sh "$here/tools/install-deps.sh" windows
}

# native_version PACKAGE: the Debian source version the native PACKAGE was built from, so
# the Windows libraries match the ones the Linux build links and both behave alike.
native_version() {
    dpkg-query -W -f='${source:Version}' "$1"
}

# without_epoch VERSION: the version as a folder name (make cannot take the colon).
without_epoch() {
    echo "${1#*:}"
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
        -o Dir::Etc::SourceList="$apt_dir/sources.list" \
        -o Dir::Etc::SourceParts="$apt_dir/sources.list.d" \
        -o Dir::State::Lists="$apt_dir/lists" \
        -o Dir::Cache="$apt_dir/cache" \
        "$@"
}

# fetch_source FOLDER PACKAGE VERSION: Debian's source of PACKAGE, unpacked with its
# patches into FOLDER/src/VERSION, once. A version the release no longer has (a security
# update of the native one) gives the release's own.
fetch_source() {
    source_dir=$1/src/$(without_epoch "$3")
    [ -f "$source_dir/CMakeLists.txt" ] && return 0
    apt_dir=$1/apt
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" \
        "$apt_dir/cache/archives/partial" "$1/src"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
        "$(debian_mirror) bookworm main" >"$apt_dir/sources.list"
    private_apt update
    rm -rf "$1/src/unpack"
    mkdir -p "$1/src/unpack"
    (cd "$1/src/unpack" && { private_apt source "$2=$3" || private_apt source "$2"; })
    mv "$1/src/unpack"/*/ "$source_dir"
    # The unpacked source is all that is kept: the lists and the archives go.
    rm -rf "$1/src/unpack" "$apt_dir"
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

# build_library FOLDER NAME SOURCE PREFIX CMAKE_OPTIONS...: a static library built and
# installed into PREFIX once; later runs find its stamp.
build_library() {
    folder=$1 name=$2 source=$3 prefix=$4
    shift 4
    stamp=$prefix/built-$name
    [ -f "$stamp" ] && return 0
    logged "$folder/configure-$name.log" cmake -S "$source" -B "$folder/build-$name" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
    logged "$folder/build-$name.log" cmake --build "$folder/build-$name" -j"$jobs"
    logged "$folder/install-$name.log" cmake --install "$folder/build-$name"
    touch "$stamp"
}

# Static libSDL2.a and libSDL2main.a, so the game is one .exe with no DLL beside it; small
# (-Os) and without what the game never uses, so trevlo3.exe stays within 2.5 MB: no sound,
# sensors, battery, locale, URLs or folders of SDL's; pictures into the window's own pixels
# (as on Linux without a graphics card: only what changed is drawn, our own sharp scaler
# where no whole factor fits), so no renderer of SDL's at all; gamepads through
# XInput, DirectInput, raw input and Windows.Gaming.Input, not SDL's own HID drivers.
build_sdl() {
    fetch_source "$sdl" libsdl2 "$sdl_version"
    build_library "$sdl" "$sdl_version-no-renderer" "$source_dir" "$sdl_prefix" \
        -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_C_FLAGS=-ffunction-sections \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
        -DSDL_AUDIO=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
        -DSDL_FILESYSTEM=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF \
        -DSDL_HIDAPI=OFF -DHAVE_D3D12_H=OFF -DSDL_RENDER=OFF
}

# build_zlib NAME: only the static library, as Debian's source has no Windows resources
# for the DLL; its CMake would install the DLL, so the library and its headers are copied.
build_zlib() {
    folder=$out/png
    [ -f "$png_prefix/built-$1" ] && return 0
    logged "$folder/configure-$1.log" cmake -S "$source_dir" -B "$folder/build-$1" \
        -DCMAKE_BUILD_TYPE=MinSizeRel "-DCMAKE_C_FLAGS=-ffunction-sections -fdata-sections" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    logged "$folder/build-$1.log" cmake --build "$folder/build-$1" -j"$jobs" --target zlibstatic
    mkdir -p "$png_prefix/lib" "$png_prefix/include"
    cp "$folder/build-$1/libzlibstatic.a" "$png_prefix/lib/"
    cp "$source_dir/zlib.h" "$folder/build-$1/zconf.h" "$png_prefix/include/"
    touch "$png_prefix/built-$1"
}

# Static libz and libpng16, found by the game's build through the paths it is given.
build_png() {
    zlib_version=$(native_version zlib1g-dev)
    png_version=$(native_version libpng-dev)
    fetch_source "$out/png" zlib "$zlib_version"
    build_zlib "zlib-$(without_epoch "$zlib_version")-small"
    fetch_source "$out/png" libpng1.6 "$png_version"
    # Small as the rest (-Os, each function its own section for the linker to drop): the
    # screenshots need libpng's writing alone.
    build_library "$out/png" "libpng-$png_version-small" "$source_dir" "$png_prefix" \
        -DCMAKE_BUILD_TYPE=MinSizeRel "-DCMAKE_C_FLAGS=-ffunction-sections -fdata-sections" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_LIBRARY="$png_prefix/lib/libzlibstatic.a" \
        -DZLIB_INCLUDE_DIR="$png_prefix/include"
}

# The game, the replay and the unit tests; the tests run in wine (ctest in build-windows/game).
build_game() {
    # -Os: the game's own code is a small part of the file, and the same at either level.
    logged "$out/configure-game.log" cmake -S "$here" -B "$out/game" -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DSDL2_DIR="$sdl_config_dir" \
        -DPNG_LIBRARY="$png_prefix/lib/libpng16.a" -DPNG_PNG_INCLUDE_DIR="$png_prefix/include" \
        -DZLIB_LIBRARY="$png_prefix/lib/libzlibstatic.a" -DZLIB_INCLUDE_DIR="$png_prefix/include" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$here/tests/windows/wine_run.sh"
    logged "$out/build-game.log" cmake --build "$out/game" -j"$jobs"
    for program in trevlo3 trevlo3-replay; do
        x86_64-w64-mingw32-strip -o "$out/$program.exe" "$out/game/$program.exe"
    done
}

# The version the Debian package has too: CMake's project version.
game_version() {
    sed -n 's/^project(trevlo3 VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt"
}

# crlf FILE: the text with Windows line ends, as Notepad shows it everywhere.
crlf() {
    sed 's/\r*$/\r/' "$1"
}

# The licence as a text file: the Expat licence of the Debian copyright file.
licence_text() {
    echo "Copyright (c) 2026 The Trevlo 3 developers"
    echo
    # The paragraph of the licence's text: its lines after "License: Expat" alone on one,
    # each indented by one blank, " ." standing for an empty line.
    awk '/^License: Expat$/ { text = 1; next } text && /^ / { print }' "$here/dist/copyright.in" |
        sed 's/^ \.$//; s/^ //'
}

# The installer (NSIS) and the portable zip: trevlo3.exe, README.txt and LICENSE.txt.
package_game() {
    version=$(game_version)
    logged "$out/installer.log" makensis -V2 -DVERSION="$version" -DEXE="$out/trevlo3.exe" \
        -DICON="$out/game/trevlo3.ico" -DOUTFILE="$out/trevlo3-$version-setup.exe" \
        "$here/tools/windows/installer.nsi"
    zip_dir=$out/zip
    rm -rf "$zip_dir" "$out/trevlo3-$version-windows.zip"
    mkdir -p "$zip_dir"
    cp "$out/trevlo3.exe" "$zip_dir/"
    crlf "$here/tools/windows/README.txt" >"$zip_dir/README.txt"
    licence_text >"$zip_dir/LICENSE.tmp"
    crlf "$zip_dir/LICENSE.tmp" >"$zip_dir/LICENSE.txt"
    rm "$zip_dir/LICENSE.tmp"
    # Best compression, no folder entries, no Unix owners: three files at the top.
    (cd "$zip_dir" && zip -q -9 -X "$out/trevlo3-$version-windows.zip" \
        trevlo3.exe README.txt LICENSE.txt)
    rm -rf "$zip_dir"
    for file in trevlo3.exe "trevlo3-$version-setup.exe" "trevlo3-$version-windows.zip"; do
        echo "$file: $(stat -c %s "$out/$file") bytes"
    done
}

install_tools
sdl_version=$(native_version libsdl2-dev)
build_sdl
build_png
echo "SDL2 $sdl_version for Windows: $sdl_config_dir"
build_game
package_game
