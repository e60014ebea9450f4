#!/usr/bin/env bash
# Builds the game and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
exec build/default/mirvane "$@"
