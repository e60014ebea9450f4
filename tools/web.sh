#!/usr/bin/env bash
# Builds the game for the browser (emscripten, preset "web") into build/web/site and serves
# that folder on this machine.
#   tools/web.sh               build, then serve at http://127.0.0.1:8000/ (PORT=... for another)
#   tools/web.sh --build-only  only build
#   tools/web.sh --test        build, then play it in headless Chromium (tests/browser); the
#                              native program is built too, to compare with
# Missing Debian packages are installed first (tools/setup.sh --web, or --web-test).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=serve
case ${1:-} in
  "") ;;
  --build-only) mode=build ;;
  --test) mode=test ;;
  *)
    echo "usage: tools/web.sh [--build-only | --test]" >&2
    exit 2
    ;;
esac

if [[ $mode == test ]]; then
  tools/setup.sh --web-test
else
  tools/setup.sh --web
fi

# Debian's emscripten runs its JavaScript tools with Debian's node modules.
export NODE_PATH=/usr/share/nodejs
jobs=$(($(nproc) < 6 ? $(nproc) : 6))
cmake --preset web >/dev/null
cmake --build build/web -j "$jobs"
site=build/web/site
# The build's web_site target makes the site (web/make_site.py); it must be whole.
for f in index.html loader.js sw.js; do
  if [[ ! -f $site/$f ]]; then
    echo "web.sh: the build left no $site/$f" >&2
    exit 1
  fi
done
echo "web.sh: site built in $site ($(du -sh "$site" | cut -f1))" >&2

case $mode in
  build) ;;
  serve)
    exec python3 web/serve.py "$site" --port "${PORT:-8000}"
    ;;
  test)
    cmake --preset default >/dev/null
    cmake --build build/default -j "$jobs" --target mirvane
    (
      cd tests/browser
      # Again only when the lock file changed since the last install.
      if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
        npm ci --no-audit --no-fund --loglevel=error
      fi
    )
    node tests/browser/run.mjs --site "$site" --native build/default/mirvane
    ;;
esac
