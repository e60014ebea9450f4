#!/usr/bin/env bash
# Frame cost of the game in a real window against a bare window made the same way, under one
# Xvfb server with Mesa llvmpipe at 1080 x 1920, vsync off, no pacing:
#   (a) bench/window_play: the game while the pilot plays levels, once per quality preset;
#   (b) bench/bare_window: a window that only clears colour and depth and swaps.
# Runs are interleaved (a, b, a, b, ...) so that a busy moment of the machine hits both. Each
# run prints the median and 99th percentile frame time, the time from launch to the first
# frame and the memory while running; the summary gives the median of the runs, the ratios to
# the bare window and each preset's frame-time budget at p99.
#
#   tools/window_bench.sh [FRAMES] [RUNS] [PRESETS]   (default: 2000 3 "3 2 4 5")
# MIRVANE_EXACT_PRESETS=1 draws every preset as its table says, also on a software rasterizer
# (where the game draws them all as preset 3): what they would cost there.
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-2000}"
runs="${2:-3}"
presets="${3:-3 2 4 5}"
tools/setup.sh
cmake --preset bench >/dev/null
cmake --build --preset bench --target window_play bare_window
export ALSOFT_DRIVERS=null
# Mesa's software renderer draws with one thread per core unless told otherwise; a fixed
# count keeps the figures comparable between machines (and leaves cores to others).
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
echo "Mesa llvmpipe threads: $LP_NUM_THREADS; $frames frames per run, $runs runs"

# One X server for every run, so none of them pays for starting one.
display=""
for n in $(seq 90 190); do
    if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then
        display=$n
        break
    fi
done
[[ -n $display ]] || { echo "window_bench: no free X display number" >&2; exit 1; }
Xvfb ":$display" -screen 0 1080x1920x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    [[ -e /tmp/.X11-unix/X$display ]] && break
    sleep 0.05
done
export DISPLAY=":$display"

results=$(mktemp)
trap 'kill $xvfb 2>/dev/null || true; rm -f "$results"' EXIT
launch() {
    MIRVANE_BENCH_T0=$(date +%s%N) "$@" | tee /dev/stderr | grep '^RESULT' >>"$results"
}
for run in $(seq "$runs"); do
    echo "-- run $run"
    for p in $presets; do
        launch build/bench/bench/window_play "$frames" 1080x1920 "$p" ${MIRVANE_EXACT_PRESETS:+exact}
        launch build/bench/bench/bare_window "$frames" 1080x1920
    done
done 2>&1 | grep -v '^RESULT'

# Frame-time budgets at p99 by preset: the frame rate each preset is meant to hold (ms).
awk '
function median(list,   n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 2; i <= n; i++)
        for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
BEGIN { budget[2] = 1000 / 61; budget[3] = 1000 / 61; budget[4] = 1000 / 31; budget[5] = 1000 / 31 }
{
    delete f
    for (i = 2; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] }
    key = f["kind"] == "bare" ? "bare" : f["preset"]
    keys[key] = 1
    for (k in f) if (k != "kind" && k != "preset") v[key, k] = v[key, k] " " f[k]
}
END {
    split("median_ms p99_ms first_s rss_mb peak_mb", names, " ")
    for (key in keys) for (i in names) m[key, names[i]] = median(v[key, names[i]])
    printf "\nmedians of the runs        median   p99     first frame  memory now (peak)\n"
    printf "bare window                %5.2f ms %5.2f ms  %6.3f s     %5.1f MB (%5.1f MB)\n",
        m["bare", "median_ms"], m["bare", "p99_ms"], m["bare", "first_s"], m["bare", "rss_mb"], m["bare", "peak_mb"]
    for (p = 2; p <= 5; p++) {
        if (!((p) in keys)) continue
        printf "game, preset %d             %5.2f ms %5.2f ms  %6.3f s     %5.1f MB (%5.1f MB)\n",
            p, m[p, "median_ms"], m[p, "p99_ms"], m[p, "first_s"], m[p, "rss_mb"], m[p, "peak_mb"]
    }
    printf "\nagainst the bare window    median   p99     first frame  peak memory   p99 budget\n"
    for (p = 2; p <= 5; p++) {
        if (!((p) in keys)) continue
        printf "preset %d                   %5.2fx   %5.2fx  %5.2fx       %+6.1f MB    %5.2f ms %s\n",
            p, m[p, "median_ms"] / m["bare", "median_ms"], m[p, "p99_ms"] / m["bare", "p99_ms"],
            m[p, "first_s"] / m["bare", "first_s"], m[p, "peak_mb"] - m["bare", "peak_mb"],
            budget[p], m[p, "p99_ms"] <= budget[p] ? "held" : "MISSED"
    }
}' "$results"
