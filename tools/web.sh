#!/bin/sh
# Builds the game for web browsers and serves its page on this machine only; open the
# address it prints in Chromium or Firefox. The folder it serves, build-web/site/, is the
# whole page: copy it to any web server. Usage: sh tools/web.sh [PORT]   (default 8013)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8013}
"$here/tools/install-deps.sh" web
sh "$here/tools/build-web.sh" trevlo3_service_worker
echo "Serving $here/build-web/site at http://127.0.0.1:$port/ (Ctrl+C stops it)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$here/build-web/site" "$port"
