#!/usr/bin/env bash
# Builds the game and starts it. Arguments go to the program. Installs only what building and
# running needs (tools/setup.sh without --dev) and builds only the game, apart from the
# developers' build/default: the preset "play" in build/play.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
echo "run: building the game in build/play" >&2
cmake --preset play >/dev/null
cmake --build --preset play
exec build/play/mirvane "$@"
