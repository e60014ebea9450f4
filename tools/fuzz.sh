#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz": clang, libFuzzer, address and undefined-behaviour
# sanitizers) and runs them side by side.
#
#   tools/fuzz.sh [TARGET|all] [SECONDS]   each target for SECONDS (default 60)
#   tools/fuzz.sh --smoke                  each target for a few thousand inputs (the test
#                                          command): fixed seed, fresh copy of the seeds, so a
#                                          smoke run that fails fails again the same way
#   tools/fuzz.sh --edges [TARGET|all]     how far each target gets: 60 s from a fresh copy of
#                                          the seeds with a fixed seed, then the coverage edges
#                                          (libFuzzer's cov:) and features (ft:) it reached;
#                                          as many targets at once as there are cores
#
# FreeType, libvorbis + libogg and SQLite are Debian's sources built with the same
# instrumentation (tools/fuzz_deps.sh, into build/fuzz/deps, kept between runs), so that the
# fuzzers see inside them and the sanitizers check them.
#
# Each target starts from a copy of its seeds (fuzz/corpus/<target>, the fonts from assets/)
# in build/fuzz/scratch/<target>/corpus, where new inputs stay between runs; the committed
# corpus is only read (a smoke run works in build/fuzz/scratch/smoke/ instead). A crash is
# written to build/fuzz/scratch/<target>/ and makes the script fail. To keep one: copy it into fuzz/regressions/<target>/ (the test suite replays
# that folder) and into fuzz/corpus/<target>/, then fix what it shows.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(fuzz_text fuzz_config fuzz_store fuzz_clip fuzz_font fuzz_picture)
# Inputs per target in a smoke run: a few seconds each on this machine with the system's
# libraries; fuzz_store and fuzz_clip take longer since they see inside SQLite and libvorbis.
declare -A smoke_runs=(
  [fuzz_text]=10000 [fuzz_config]=100000 [fuzz_store]=1000 [fuzz_clip]=100000
  [fuzz_font]=1500 [fuzz_picture]=10000
)
# Largest input per target: well above the real files (texts about 1.3 KB, stores a few KB,
# clips about 10 KB, pictures below 64 KB, the fonts about 760 KB).
declare -A max_len=(
  [fuzz_text]=8192 [fuzz_config]=4096 [fuzz_store]=32768 [fuzz_clip]=65536
  [fuzz_font]=1048576 [fuzz_picture]=65536
)

which=all seconds=60 smoke=0 edges=0
if [[ ${1:-} == --smoke ]]; then
  # The input counts end a smoke run, on a slow machine as on a fast one; the time is only a
  # net (a hanging input stops at -timeout already).
  smoke=1 seconds=900
elif [[ ${1:-} == --edges ]]; then
  edges=1 which=${2:-all}
elif [[ $# -gt 0 ]]; then
  which=$1
  seconds=${2:-60}
fi
if [[ $which != all ]] && [[ ! " ${targets[*]} " == *" $which "* ]]; then
  echo "fuzz.sh: no target '$which' (targets: ${targets[*]}, or all)" >&2
  exit 2
fi

tools/setup.sh --dev
tools/fuzz_deps.sh build/fuzz/deps
mkdir -p build/fuzz
if ! { cmake --preset fuzz && cmake --build --preset fuzz; } >build/fuzz/build.log 2>&1; then
  cat build/fuzz/build.log >&2
  exit 1
fi

scratch=build/fuzz/scratch
run=()
for t in "${targets[@]}"; do
  [[ $which == all || $which == "$t" ]] || continue
  run+=("$t")
done

for t in "${run[@]}"; do
  dir=$scratch/$t
  corpus=$dir/corpus
  extra=()
  if ((smoke)); then
    dir=$scratch/smoke/$t corpus=$scratch/smoke/$t/corpus
    rm -rf "$dir"
    # The plain schedule: with the libraries' features counted (60 000 per input of
    # fuzz_store), libFuzzer's entropic one spends nine tenths of the time on its own
    # bookkeeping, and a smoke run is a fixed number of inputs whichever schedule picks them.
    extra+=(-seed=1 -runs="${smoke_runs[$t]}" -entropic=0)
  elif ((edges)); then
    dir=$scratch/edges/$t corpus=$scratch/edges/$t/corpus
    rm -rf "$dir"
    extra+=(-seed=1)
    # Each target with a core of its own, so that the count says what 60 s of it reach.
    while (($(jobs -rp | wc -l) >= $(nproc))); do
      wait -n || true
    done
  fi
  mkdir -p "$corpus" "$dir/tmp"
  cp -n fuzz/corpus/"$t"/* "$corpus/" 2>/dev/null || true
  if [[ $t == fuzz_font ]]; then
    cp -n assets/fonts/*.ttf "$corpus/"
  fi
  touch "$dir/started"
  # A target's own temporary files (the store's) stay inside the scratch folder.
  TMPDIR=$PWD/$dir/tmp LSAN_OPTIONS=suppressions=$PWD/tools/sanitizers/lsan.supp \
    UBSAN_OPTIONS=halt_on_error=1:suppressions=$PWD/tools/sanitizers/ubsan.supp \
    build/fuzz/fuzz/"$t" -max_total_time="$seconds" -print_final_stats=1 \
    -max_len="${max_len[$t]}" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$dir/" \
    "${extra[@]}" "$corpus" >"$dir/log" 2>&1 &
done

failed=0
wait || true
if ((smoke)); then
  scratch=$scratch/smoke
elif ((edges)); then
  scratch=$scratch/edges
fi
printf '%-14s %10s %8s %9s %8s  %s\n' target executions seconds corpus crashes "(log)"
for t in "${run[@]}"; do
  dir=$scratch/$t
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  units=$(find "$dir/corpus" -type f | wc -l)
  crashes=$(find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' \
    -o -name 'timeout-*' -o -name 'oom-*' \) -newer "$dir/started" | wc -l)
  # A crash ends a target's run early: the time is what it ran.
  ran=$(($(stat -c %Y "$dir/log") - $(stat -c %Y "$dir/started")))
  printf '%-14s %10s %8s %9s %8s  %s\n' "$t" "${execs:-?}" "$ran" "$units" "$crashes" "$dir/log"
  if ((crashes > 0)) || ! grep -q '^stat::number_of_executed_units' "$dir/log"; then
    failed=1
    find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
      -o -name 'oom-*' \) -newer "$dir/started" -printf '  found: %p\n'
    grep -m3 -E 'ERROR|broken promise|SUMMARY' "$dir/log" | sed 's/^/  /' || true
  fi
done
if ((edges)); then
  printf '%-14s %8s %9s %10s\n' target edges features executions
  for t in "${run[@]}"; do
    # libFuzzer's last status line: "#N DONE cov: EDGES ft: FEATURES corp: ...".
    status=$(grep -E '^#[0-9]+.* cov: [0-9]+ ft: [0-9]+' "$scratch/$t/log" | tail -1)
    printf '%-14s %8s %9s %10s\n' "$t" "$(sed -n 's/.* cov: \([0-9]*\) .*/\1/p' <<<"$status")" \
      "$(sed -n 's/.* ft: \([0-9]*\) .*/\1/p' <<<"$status")" \
      "$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$t/log" | tail -1)"
  done
fi
exit "$failed"
