#!/bin/sh
# Runs a Windows program of the build in 64-bit wine and ends with its status: CMake's
# cross-compiling emulator for the Windows build's tests. Its prefix is the build's own
# (build-windows/wine-tests unless WINEPREFIX says), made on the first run.
# Usage: wine_run.sh PROGRAM.exe [ARGUMENTS...]
root=$(cd "$(dirname "$0")/../.." && pwd)
WINEPREFIX=${WINEPREFIX:-$root/build-windows/wine-tests}
# wine's own fixme lines are noise; no Mono or Gecko dialog on the prefix's first run.
WINEDEBUG=${WINEDEBUG:--all}
WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
# The tests need no window: wine's desktop stays off any X server.
unset DISPLAY
if command -v wine64 >/dev/null 2>&1; then exec wine64 "$@"; fi
exec wine "$@"
