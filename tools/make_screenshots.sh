#!/usr/bin/env bash
# Makes the README's screenshots in docs/: builds tools/docs_screenshots and runs it in a
# virtual 1080 x 1920 screen. The run taps through the game from an empty store with a fixed
# seed and fixed frame steps, so the pictures only change when the game's looks do.
#   tools/make_screenshots.sh [OUT_DIR]   (default: docs)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs}"
tools/setup.sh --dev
cmake --preset default >/dev/null
cmake --build --preset default --target docs_screenshots
mkdir -p "$out"
# No sound card is needed: OpenAL's null driver plays into nothing.
ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1080x1920x24" \
  build/default/docs_screenshots --out "$out"
