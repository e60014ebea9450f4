#!/usr/bin/env bash
# Builds everything and runs every test, warnings counting as errors: the suite of the default
# build (with the layer and format checks), the same suite built with the address and
# undefined-behaviour sanitizers (preset "debug"), then a few seconds of each fuzz target
# (tools/fuzz.sh --smoke), then the web build played in headless Chromium (tools/web.sh --test).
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
# Every build made here treats warnings as errors (CMakeLists.txt), also those of
# tools/fuzz.sh and tools/web.sh; a player's build does not.
export MIRVANE_WERROR=ON
times=()
# The time of each phase, also when one fails and ends the run.
trap 'printf "%s\n" "${times[@]}" >&2' EXIT
phase() {
  local name=$1 start=$SECONDS status=0 line
  shift
  echo "== $name" >&2
  "$@" || status=$?
  line=$(printf '%-28s %4d s' "$name" $((SECONDS - start)))
  ((status == 0)) || line+="  FAILED"
  times+=("$line")
  ((status == 0)) || exit "$status"
}
# Chained: a phase's commands run where `set -e` does not reach.
suite() {
  cmake --preset "$1" >/dev/null &&
    cmake --build --preset "$1" &&
    ctest --preset "$1" -j "$(nproc)"
}

phase "default build and suite" suite default
if ((!quick)); then
  phase "sanitizer build and suite" suite debug
  phase "fuzz smoke" tools/fuzz.sh --smoke
  phase "browser" tools/web.sh --test
fi
