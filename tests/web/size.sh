#!/bin/sh
# The page's download: trevlo3.wasm and trevlo3.js gzipped (as a web server sends them)
# must stay below 150 KB together. Usage: sh tests/web/size.sh SITE_DIR
set -eu
site=${1:?usage: sh tests/web/size.sh SITE_DIR}
limit=$((150 * 1024))
wasm=$(gzip -9 -c "$site/trevlo3.wasm" | wc -c)
js=$(gzip -9 -c "$site/trevlo3.js" | wc -c)
total=$((wasm + js))
echo "size: trevlo3.wasm $wasm + trevlo3.js $js = $total bytes gzipped (below $limit)"
if [ "$total" -ge "$limit" ]; then
    echo "FAIL: the page's program is $total bytes gzipped, $limit at most" >&2
    exit 1
fi
