#!/bin/sh
# Renders the game's icon (dist/icons/trevlo3.svg) at the sizes a home screen asks of a
# web page, 192 and 512 pixels, in the game's 16 colours (dist/icons/render-svg.sh), kept
# as PNGs of a 16-colour palette so the page's download stays small. The favicons are
# the desktop's own 16 and 32 px icons. Run it after changing the SVG and commit the
# PNGs with it. Needs python3, rsvg-convert (Debian librsvg2-bin) and convert (imagemagick).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
for size in 192 512; do
    sh "$here/../../../dist/icons/render-svg.sh" "$size" "PNG8:$here/icon-$size.png"
done
