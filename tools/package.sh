#!/bin/sh
# Builds the Debian package of the game from the source tree alone:
# build-package/trevlo3_VERSION-1_amd64.deb (or in BUILD_DIR). Only the game is
# built (BUILD_TESTING=OFF), with Debian's hardening flags, and stripped; it keeps
# trevlo3.txt in the player's data folder (TREVLO_INSTALLED_LAYOUT).
# Usage: sh tools/package.sh [BUILD_DIR]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-package}
"$here/tools/install-deps.sh" package

# The compiler and linker flags of Debian's own packages, with every hardening
# feature on; the paths in the debugging data are made relative to the tree.
cd "$here"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# From scratch every time, so nothing of an earlier configure leaks in. The build
# type None adds no flags of its own to Debian's. cpack installs what is built
# here and builds nothing itself.
rm -rf "$build"
cmake -S "$here" -B "$build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DTREVLO_INSTALLED_LAYOUT=ON \
    -DCMAKE_PROJECT_TOP_LEVEL_INCLUDES="$here/dist/game-only.cmake" \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/trevlo3_*-1_*.deb
