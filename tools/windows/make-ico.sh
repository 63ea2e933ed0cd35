#!/bin/sh
# Makes the Windows icon (OUT.ico) from the game's rendered PNGs in dist/icons: the
# sizes Windows shows (16 in the title bar and the taskbar, 48 in Explorer) scaled
# from the nearest larger one; 48 and up kept as PNG inside the .ico (Windows Vista and
# later read them), which keeps trevlo3.exe smaller by 80 KB. Needs icotool (Debian
# icoutils) and ImageMagick's convert.
# Usage: sh tools/windows/make-ico.sh OUT.ico
set -eu
icons=$(cd "$(dirname "$0")/../../dist/icons" && pwd)
out=${1:?usage: make-ico.sh OUT.ico}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert "$icons/trevlo3-32.png" -resize 16x16 "PNG32:$work/trevlo3-16.png"
convert "$icons/trevlo3-64.png" -resize 48x48 "PNG32:$work/trevlo3-48.png"
icotool --create --output="$out" "$work/trevlo3-16.png" "$icons/trevlo3-32.png" \
    --raw="$work/trevlo3-48.png" --raw="$icons/trevlo3-64.png" \
    --raw="$icons/trevlo3-128.png" --raw="$icons/trevlo3-256.png"
