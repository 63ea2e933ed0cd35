#!/bin/sh
# Makes the Windows icon (OUT.ico) from the game's icons in dist/icons, the sizes Windows
# asks for: 16 (the title bar and the taskbar at 100 %) and 24 (at 150 %), drawn pixel by
# pixel for their size, then 32, 48 (Explorer) and 256, which Windows scales to the rest.
# 16 to 32 as bitmaps, 48 and 256 kept as PNG inside the .ico (Windows Vista and later
# read them), which keeps trevlo3.exe small. Needs icotool (Debian icoutils).
# Usage: sh tools/windows/make-ico.sh OUT.ico
set -eu
icons=$(cd "$(dirname "$0")/../../dist/icons" && pwd)
out=${1:?usage: make-ico.sh OUT.ico}
icotool --create --output="$out" "$icons/trevlo3-16.png" "$icons/trevlo3-24.png" \
    "$icons/trevlo3-32.png" --raw="$icons/trevlo3-48.png" --raw="$icons/trevlo3-256.png"
