#!/bin/sh
# Renders trevlo3.svg at SIZE x SIZE px in the game's palette: without smoothing (the
# game's lines are crisp, and smoothing would mix colours the palette lacks), then each
# pixel's colour mapped onto the nearest of the 16, the transparency kept as rendered.
# Needs python3, rsvg-convert (Debian librsvg2-bin) and convert (imagemagick).
# Usage: sh dist/icons/render-svg.sh SIZE OUT   (OUT as convert takes it, e.g. PNG8:x.png)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
size=${1:?usage: render-svg.sh SIZE OUT}
out=${2:?usage: render-svg.sh SIZE OUT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/pixel_map.py" --palette "$work/palette.png"
echo '* { shape-rendering: crispEdges; }' >"$work/crisp.css"
rsvg-convert --stylesheet "$work/crisp.css" --width "$size" --height "$size" --format png \
    --output "$work/full.png" "$here/trevlo3.svg"
# -alpha opaque first: remapping weighs a colour by its opacity otherwise.
convert "$work/full.png" -alpha opaque +dither -remap "$work/palette.png" \
    \( "$work/full.png" -alpha extract \) -compose copy-opacity -composite -strip "$out"
