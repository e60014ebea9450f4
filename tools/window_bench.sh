#!/usr/bin/env bash
# Frame times in a real window, under Xvfb with Mesa at 1080 x 1920, vsync off, no pacing:
# (a) the game while the pilot plays levels (bench/window_play), (b) a window that only
# clears and swaps (bench/bare_window). Each prints the median and 99th percentile frame time
# and the resident memory at the end.
#   tools/window_bench.sh [FRAMES]   (default 2000 each)
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-2000}"
tools/setup.sh
cmake --preset bench >/dev/null
cmake --build --preset bench --target window_play bare_window
export ALSOFT_DRIVERS=null
# Mesa's software renderer draws with one thread per core unless told otherwise; a fixed
# count keeps the figures comparable between machines (and leaves cores to others).
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
echo "Mesa llvmpipe threads: $LP_NUM_THREADS"
run() { xvfb-run -a -s "-screen 0 1080x1920x24" "$@"; }
run build/bench/bench/window_play "$frames" 1080x1920
run build/bench/bench/bare_window "$frames" 1080x1920
