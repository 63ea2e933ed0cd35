#!/bin/sh
# Makes the game's icons, in the game's 16 colours, as the PNGs beside this script
# (trevlo3-16.png ... trevlo3-256.png), which the build and the package take as they are:
# - 16 and 24 px from the pixel maps drawn for their size (trevlo3-16.txt, trevlo3-24.txt;
#   pixel_map.py tells how they read): the face scaled down from the SVG blurs there;
# - 32 px and up rendered from trevlo3.svg with crisp edges, as the game draws its
#   lines, and every pixel put on the nearest palette colour, so none falls between.
# Run it after changing a map or the SVG and commit the PNGs with them. Needs python3,
# rsvg-convert (Debian librsvg2-bin) and convert (imagemagick); the build needs none.
# hosts/web/icons/make-icons.sh makes the web page's larger icons the same way.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
for size in 16 24; do
    python3 "$here/pixel_map.py" "$here/trevlo3-$size.txt" "$here/trevlo3-$size.png"
done
for size in 32 48 64 128 256; do
    sh "$here/render-svg.sh" "$size" "PNG32:$here/trevlo3-$size.png"
done
