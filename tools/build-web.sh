#!/bin/sh
# Builds the game for web browsers with emscripten into build-web/: the page to serve in
# build-web/site/ (index.html, trevlo3.js, trevlo3.wasm) and the replay for node,
# build-web/trevlo3-replay.js. Usage: sh tools/build-web.sh [TARGET...]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
# Debian's emscripten runs its JavaScript tools with the node it finds, which needs
# Debian's node modules (acorn and the rest) on its path.
NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export NODE_PATH
root=$(em-config EMSCRIPTEN_ROOT)
# emcmake passes node a flag node 20 rejects: the toolchain file is given directly.
cmake -S "$here/hosts/web" -B "$here/build-web" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/Modules/Platform/Emscripten.cmake" >/dev/null
if [ $# -eq 0 ]; then
    cmake --build "$here/build-web" -j"$jobs"
else
    for target in "$@"; do cmake --build "$here/build-web" -j"$jobs" --target "$target"; done
fi
