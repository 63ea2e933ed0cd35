#!/bin/sh
# The page's download, gzipped as a web server sends it: trevlo3.wasm and trevlo3.js must
# stay below 150 KB together, and the page around them (index.html, page.js, the manifest,
# the service worker and the icons) below 40 KB more. Usage: sh tests/web/size.sh SITE_DIR
set -eu
site=${1:?usage: sh tests/web/size.sh SITE_DIR}
gzipped() {
    gzip -9 -c "$site/$1" | wc -c
}
limit=$((150 * 1024))
wasm=$(gzipped trevlo3.wasm)
js=$(gzipped trevlo3.js)
total=$((wasm + js))
echo "size: trevlo3.wasm $wasm + trevlo3.js $js = $total bytes gzipped (below $limit)"
if [ "$total" -ge "$limit" ]; then
    echo "FAIL: the page's program is $total bytes gzipped, $limit at most" >&2
    exit 1
fi
page_limit=$((40 * 1024))
page=0
listed=""
for file in index.html page.js manifest.webmanifest service_worker.js icon-16.png icon-24.png \
    icon-32.png icon-48.png icon-192.png icon-512.png; do
    bytes=$(gzipped "$file")
    page=$((page + bytes))
    listed="$listed $file $bytes"
done
echo "size: the page around it:$listed = $page bytes gzipped (below $page_limit)"
if [ "$page" -ge "$page_limit" ]; then
    echo "FAIL: the page around the program is $page bytes gzipped, $page_limit at most" >&2
    exit 1
fi
