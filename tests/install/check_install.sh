#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks the tree as a desktop and a player
# see it: every language's words and clips, the program runs from elsewhere and finds its
# data, --version, the desktop entry and the metainfo with their translations, the icons at
# each size and the scalable one, the manual page and the changelog.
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

# Every folder of words and clips, the variants' under their slots too.
for words in 0 1 2 3 4 5 6 6/br; do
  dir=$usr/share/mirvane/Languages/$words
  [[ -f $dir/phrases.txt ]] || fail "Languages/$words/phrases.txt is not installed"
  for ((k = 0; k < 100; k++)); do
    [[ -f $dir/$k.ogg ]] || fail "Languages/$words/$k.ogg is not installed"
  done
done

# From another folder, with no data folder named: it must find ../share/mirvane.
mkdir "$tmp/elsewhere"
(cd "$tmp/elsewhere" && env -u MIRVANE_DATA "$usr/bin/mirvane" --headless --autoplay 1 --seed 1 \
  --store "$tmp/s.sqlite3" >"$tmp/play.log" 2>&1) || fail "the installed game failed: $(cat "$tmp/play.log")"
grep -q "^level 1:" "$tmp/play.log" || fail "no level played: $(cat "$tmp/play.log")"

[[ $("$usr/bin/mirvane" --version) == "mirvane $version" ]] || fail "--version is not mirvane $version"

# A player's first start in a window (a virtual screen, no sound card) makes the store under
# XDG_DATA_HOME; a relative XDG_DATA_HOME is no path by the XDG rule and leaves the store in
# HOME's default; a start without a display writes nothing at all.
first=$tmp/first
mkdir -p "$first/xdg" "$first/home" "$first/cwd" "$first/untouched"
in_window() {
  (cd "$first/cwd" && env -u MIRVANE_DATA ALSOFT_DRIVERS=null "$@" xvfb-run -a \
    -s "-screen 0 1080x1920x24" "$usr/bin/mirvane" --frames 2 >"$tmp/window.log" 2>&1) ||
    fail "the game in a window failed: $(cat "$tmp/window.log")"
}
in_window XDG_DATA_HOME="$first/xdg" HOME="$first/home"
[[ -f $first/xdg/mirvane/settings.sqlite3 ]] || fail "no store under XDG_DATA_HOME: $(cat "$tmp/window.log")"
in_window XDG_DATA_HOME=relative/data HOME="$first/home"
[[ -f $first/home/.local/share/mirvane/settings.sqlite3 ]] ||
  fail "with a relative XDG_DATA_HOME the store is not under HOME: $(cat "$tmp/window.log")"
[[ -z $(ls -A "$first/cwd") ]] || fail "a relative XDG_DATA_HOME was taken: $(ls -AR "$first/cwd")"
(cd "$first/cwd" && env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$first/untouched" \
  HOME="$first/untouched" "$usr/bin/mirvane" >"$tmp/nodisplay.log" 2>&1) &&
  fail "the game started without a display"
[[ -z $(ls -A "$first/untouched") ]] ||
  fail "a start without a display wrote $(cd "$first/untouched" && find . -mindepth 1)"
[[ -z $(ls -A "$first/cwd") ]] || fail "a start without a display wrote into its folder"

desktop=$usr/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop entry invalid"
grep -qx "Categories=Game;Education;" "$desktop" || fail "categories"
# Each text a desktop shows, in every interface language of the game (the plain key is the
# English one), each translation once.
for key in Name GenericName Comment Keywords; do
  grep -qE "^$key=." "$desktop" || fail "the desktop entry has no $key"
  for lang in ru es fr de uk pt; do
    [[ $(grep -cE "^$key\[$lang\]=." "$desktop") == 1 ]] || fail "the desktop entry lacks $key[$lang]"
  done
done
metainfo=$usr/share/metainfo/$id.metainfo.xml
appstreamcli validate --pedantic --no-net "$metainfo" >"$tmp/as.log" ||
  fail "metainfo invalid: $(cat "$tmp/as.log")"
grep -q "version=\"$version\"" "$metainfo" || fail "metainfo version"
for lang in ru es fr de uk pt; do
  [[ $(grep -c "<summary xml:lang=\"$lang\">" "$metainfo") == 1 ]] || fail "no $lang summary"
  [[ $(grep -c "<p xml:lang=\"$lang\">" "$metainfo") == 2 ]] || fail "no $lang description"
done

for size in "$@"; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  [[ -f $icon ]] || fail "no icon $icon"
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$icon")
  [[ $w == "$size" && $h == "$size" ]] || fail "$icon is ${w}x$h, not ${size}x$size"
done

svg=$usr/share/icons/hicolor/scalable/apps/$id.svg
python3 -c 'import sys, xml.etree.ElementTree as e; r = e.parse(sys.argv[1]).getroot()
sys.exit(r.tag != "{http://www.w3.org/2000/svg}svg" or r.get("viewBox") != "0 0 512 512")' "$svg" ||
  fail "$svg is no square SVG picture"

# The manual page, gzipped as Debian keeps them, names the data folder of the prefix it was
# installed to, and carries the sources' date.
page=$usr/share/man/man6/mirvane.6.gz
[[ -f $page ]] || fail "no $page"
gzip -t "$page" || fail "$page is no gzip file"
MANWIDTH=80 man -P cat -l "$page" >"$tmp/man.txt" 2>"$tmp/man.err" || fail "man -l failed"
[[ -s $tmp/man.err ]] && fail "man warns: $(cat "$tmp/man.err")"
zcat "$page" | grep -qE '^\.TH MIRVANE 6 "[0-9]{4}-[0-9]{2}-[0-9]{2}"' || fail "the manual page has no date"
grep -qF "/usr/share/mirvane" "$tmp/man.txt" || fail "the manual page does not name /usr/share/mirvane"
DESTDIR=$tmp/other cmake --install "$build" --prefix /opt/elsewhere >/dev/null
zcat "$tmp/other/opt/elsewhere/share/man/man6/mirvane.6.gz" | grep -qF /opt/elsewhere/share/mirvane ||
  fail "installed into /opt/elsewhere, the manual page does not name its data folder there"

changelog=$usr/share/doc/mirvane/changelog.gz
zcat "$changelog" >"$tmp/changelog"
[[ $(dpkg-parsechangelog -l "$tmp/changelog" -S Version) == "$version" ]] ||
  fail "the changelog is not of version $version"
# Every option of --help is in the page.
for option in $("$usr/bin/mirvane" --help | grep -o '^  --[a-z-]*'); do
  grep -q -- "$option" "$tmp/man.txt" || fail "the manual page lacks $option"
done
echo "check_install: ok"
