#!/bin/sh
# Builds the game alone and starts it. It needs only the game's Debian packages (a
# compiler, CMake, SDL2 and libpng: install-deps.sh play), builds no tests and builds in a
# folder of its own, build-play/ (or BUILD_DIR), so a developer's build/ with its tests
# never stands in its way. The settings file trevlo3.txt lives in the folder you start it
# from. CMAKE_OPTIONs go to the configure (tests/e2e/play_e2e.sh hides the test libraries
# with them); CMAKE_BUILD_PARALLEL_LEVEL, if set, bounds the build's jobs.
# Usage: sh tools/play.sh [BUILD_DIR] [CMAKE_OPTION...]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build-play
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    build=$1
    shift
fi
sh "$here/tools/install-deps.sh" play
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF "$@" >/dev/null
cmake --build "$build" --target trevlo3 -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
exec "$build/trevlo3"
