#!/usr/bin/env bash
# Builds the game and starts it. Arguments go to the program. Installs only what building and
# running needs (tools/setup.sh without --dev) and builds only the game, apart from the
# developers' build/default: the preset "play" in build/play. Everything but the program's own
# output goes to stderr, so that `tools/run.sh --headless --json` gives JSON lines alone.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh >&2
echo "run: building the game in build/play" >&2
cmake --preset play >/dev/null
cmake --build --preset play >&2
exec build/play/mirvane "$@"
