#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks the tree as a desktop and a player
# see it: the program runs from elsewhere and finds its data, --version, the desktop entry,
# the metainfo, the icons at each size and the manual page.
#   check_install.sh BUILD_DIR VERSION ICON_SIZES...
set -euo pipefail
build=$1 version=$2
shift 2
id=org.mirvane.Mirvane
tmp=$(mktemp -d "${TMPDIR:-/tmp}/mirvane-install-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "check_install: $*" >&2
  exit 1
}

DESTDIR=$tmp/root cmake --install "$build" --prefix /usr >"$tmp/install.log" ||
  fail "cmake --install failed: $(cat "$tmp/install.log")"
usr=$tmp/root/usr

# Everything lands under the prefix's bin and share, nothing of the build folder.
while IFS= read -r f; do
  case $f in
    usr/bin/mirvane | usr/share/*) ;;
    *) fail "unexpected file $f" ;;
  esac
done < <(cd "$tmp/root" && find . -type f -printf '%P\n')
grep -rqF "$build" "$usr/share" && fail "the installed data mentions the build folder"

# From another folder, with no data folder named: it must find ../share/mirvane.
mkdir "$tmp/elsewhere"
(cd "$tmp/elsewhere" && env -u MIRVANE_DATA "$usr/bin/mirvane" --headless --autoplay 1 --seed 1 \
  --store "$tmp/s.sqlite3" >"$tmp/play.log" 2>&1) || fail "the installed game failed: $(cat "$tmp/play.log")"
grep -q "^level 1:" "$tmp/play.log" || fail "no level played: $(cat "$tmp/play.log")"

[[ $("$usr/bin/mirvane" --version) == "mirvane $version" ]] || fail "--version is not mirvane $version"

desktop-file-validate "$usr/share/applications/$id.desktop" || fail "desktop entry invalid"
grep -qx "Categories=Game;Education;" "$usr/share/applications/$id.desktop" || fail "categories"
appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" >"$tmp/as.log" ||
  fail "metainfo invalid: $(cat "$tmp/as.log")"
grep -q "version=\"$version\"" "$usr/share/metainfo/$id.metainfo.xml" || fail "metainfo version"

for size in "$@"; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  [[ -f $icon ]] || fail "no icon $icon"
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$icon")
  [[ $w == "$size" && $h == "$size" ]] || fail "$icon is ${w}x$h, not ${size}x$size"
done

page=$usr/share/man/man6/mirvane.6
MANWIDTH=80 man -P cat -l "$page" >"$tmp/man.txt" 2>"$tmp/man.err" || fail "man -l failed"
[[ -s $tmp/man.err ]] && fail "man warns: $(cat "$tmp/man.err")"
# Every option of --help is in the page.
for option in $("$usr/bin/mirvane" --help | grep -o '^  --[a-z-]*'); do
  grep -q -- "$option" "$tmp/man.txt" || fail "the manual page lacks $option"
done
echo "check_install: ok"
