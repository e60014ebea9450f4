#!/usr/bin/env bash
# Follows the README as a newcomer would, on a fresh clone of the committed sources: the play
# command (tools/run.sh, here headless, whose standard output must be the program's JSON lines
# alone), then the commands of the Install section's first block, into a temporary prefix
# instead of the machine's, then the installed game, played from elsewhere.
#   check_readme_install.sh SOURCE_DIR
set -euo pipefail
source=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/mirvane-readme-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "check_readme_install: $*" >&2
  exit 1
}
if ! git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
  echo "check_readme_install: $source is no git checkout, nothing to clone" >&2
  exit 77
fi

git clone --quiet "$source" "$tmp/clone" || fail "git clone failed"
cd "$tmp/clone"
# The machine has only so many cores to share with the rest of the suite. A newcomer's
# builds do not stop at warnings (CMakeLists.txt): the test command's MIRVANE_WERROR stays out.
export CMAKE_BUILD_PARALLEL_LEVEL=${CHECK_README_JOBS:-4}
unset MIRVANE_WERROR

tools/run.sh --headless --autoplay 2 --seed 1 --json >"$tmp/run.out" 2>"$tmp/run.err" ||
  fail "the play command failed: $(tail -20 "$tmp/run.err")"
[[ $(wc -l <"$tmp/run.out") == 2 ]] || fail "the play command printed more than two levels: $(head -5 "$tmp/run.out")"
python3 -c 'import json, sys
for line in open(sys.argv[1]): json.loads(line)' "$tmp/run.out" ||
  fail "the play command's output is not JSON lines: $(head -5 "$tmp/run.out")"

# The Install section's first block of commands, as written, with the prefix made ours.
awk '/^## Install/ { section = 1; next } /^## / { section = 0 }
     section && /^```sh/ { block = 1; next } block && /^```/ { exit } block' README.md >"$tmp/install.sh"
grep -q 'cmake --install' "$tmp/install.sh" || fail "the README's Install section has no cmake --install"
prefix=$tmp/prefix
sed -i -e 's/^sudo //' -e "s|cmake --install \\([^ ]*\\)|cmake --install \\1 --prefix $prefix|" \
  "$tmp/install.sh"
bash -euo pipefail "$tmp/install.sh" >"$tmp/install.log" 2>&1 ||
  fail "the README's install commands failed: $(tail -20 "$tmp/install.log")"

mkdir "$tmp/elsewhere"
(cd "$tmp/elsewhere" && env -u MIRVANE_DATA "$prefix/bin/mirvane" --headless --autoplay 1 --seed 1 \
  >"$tmp/play.log" 2>&1) || fail "the installed game failed: $(cat "$tmp/play.log")"
grep -q "^level 1:" "$tmp/play.log" || fail "the installed game played no level: $(cat "$tmp/play.log")"
[[ -f $prefix/share/man/man6/mirvane.6.gz ]] || fail "no manual page was installed"
echo "check_readme_install: ok"
