#!/usr/bin/env bash
# Builds everything and runs every test: the suite of the default build, the same suite built
# with the address and undefined-behaviour sanitizers (preset "debug"), then a few seconds of
# each fuzz target (tools/fuzz.sh --smoke).
#   tools/test.sh --quick   only the default build's suite
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
if [[ ${1:-} == --quick ]]; then
  quick=1
elif [[ $# -gt 0 ]]; then
  echo "usage: tools/test.sh [--quick]" >&2
  exit 2
fi

tools/setup.sh --dev
times=()
phase() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name" >&2
  "$@"
  times+=("$(printf '%-28s %4d s' "$name" $((SECONDS - start)))")
}
suite() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
  ctest --preset "$1" -j "$(nproc)"
}

phase "default build and suite" suite default
if ((!quick)); then
  phase "sanitizer build and suite" suite debug
  phase "fuzz smoke" tools/fuzz.sh --smoke
fi
printf '%s\n' "${times[@]}" >&2
