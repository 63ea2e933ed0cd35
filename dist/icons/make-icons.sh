#!/bin/sh
# Renders the game's icon, trevlo3.svg, to the PNG sizes of the hicolor theme
# (trevlo3-32.png ... trevlo3-256.png beside it). Run it after changing the SVG and
# commit the PNGs with it. Needs rsvg-convert (Debian librsvg2-bin).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
for size in 32 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "$here/trevlo3-$size.png" "$here/trevlo3.svg"
done
