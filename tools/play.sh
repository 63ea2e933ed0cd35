#!/bin/sh
# Builds the game and starts it. The settings file trevlo3.txt lives in the folder
# you start it from.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/install-deps.sh" play
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" --target trevlo3 -j"$(nproc)"
exec "$here/build/trevlo3"
