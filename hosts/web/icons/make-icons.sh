#!/bin/sh
# Renders the game's icon (dist/icons/trevlo3.svg) at the sizes a home screen asks of a
# web page, 192 and 512 pixels, in 16 greys: the picture is white lines on black, and the
# page's download stays small. Run it after changing the SVG and commit the PNGs with it.
# Needs rsvg-convert (Debian librsvg2-bin) and convert (imagemagick).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
svg="$here/../../../dist/icons/trevlo3.svg"
for size in 192 512; do
    rsvg-convert --width "$size" --height "$size" --format png --output "$here/full-$size.png" "$svg"
    convert "$here/full-$size.png" -colors 16 +dither -strip "PNG8:$here/icon-$size.png"
    rm "$here/full-$size.png"
done
