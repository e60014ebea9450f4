#!/usr/bin/env bash
# Fails, listing the files, when a C++ file of the repository differs from what clang-format
# makes of it with the repository's .clang-format. Fix with: tools/check_format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o -path '*/node_modules' -prune -o \
    \( -name '*.cpp' -o -name '*.h' \) -print)
fi
existing=()
for f in "${files[@]}"; do
  [[ -f $f ]] && existing+=("$f")
done

if [[ ${1:-} == --fix ]]; then
  clang-format -i "${existing[@]}"
  exit 0
fi
# One run over every file; each difference is reported as "file:line:col: error: ...".
mapfile -t drifted < <(clang-format --dry-run --Werror "${existing[@]}" 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if ((${#drifted[@]})); then
  printf '%s\n' "${drifted[@]}"
  echo "${#drifted[@]} file(s) differ from clang-format; tools/check_format.sh --fix formats them" >&2
  exit 1
fi
