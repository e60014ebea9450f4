#!/usr/bin/env bash
# Builds the game as the preset "package" builds it (in WORK_DIR, kept between runs so that only
# what changed is rebuilt), makes the Debian package in a temporary folder and checks it as
# Debian would: lintian, its control fields (Depends from the program's shared libraries and
# Debian's DejaVu fonts), that it holds the installed files and nothing else, and that the
# game in it plays, with Debian's fonts in silence and with no font at all in one line.
#   check_deb.sh SOURCE_DIR WORK_DIR VERSION
set -euo pipefail
source=$1 build=$2 version=$3
id=org.mirvane.Mirvane
tmp=$(mktemp -d "${TMPDIR:-/tmp}/mirvane-deb-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "check_deb: $*" >&2
  exit 1
}

# A packager's build: a warning of a newer compiler must not stop it (CMakeLists.txt), so the
# test command's MIRVANE_WERROR stays out.
unset MIRVANE_WERROR
(cd "$source" && cmake --preset package -B "$build" -DMIRVANE_WERROR=OFF) >"$tmp/build.log" 2>&1 &&
  cmake --build "$build" --target mirvane -j "${CHECK_DEB_JOBS:-4}" >>"$tmp/build.log" 2>&1 ||
  fail "the package build failed: $(tail -40 "$tmp/build.log")"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp" >"$tmp/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$tmp/cpack.log")"
deb=$tmp/mirvane_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $deb"

# Debian's own check, at its strictest: no error, warning or pedantic note.
lintian --pedantic --fail-on error,warning,pedantic "$deb" >"$tmp/lintian.log" 2>&1 ||
  fail "lintian: $(grep -v '^running with root' "$tmp/lintian.log")"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == mirvane ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture"
[[ $(field Section) == games ]] || fail "Section: $(field Section)"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for lib in libc6 libstdc++6 libglfw3 libgles2 libopenal1 libsqlite3-0 libvorbisfile3 \
  libfreetype6 libfontconfig1 fonts-dejavu-core; do
  grep -qxF "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
done
# The build's own libraries are linked in; none of the packages built only for it belong here.
grep -qE -- '-dev$|gtest|benchmark' <<<"$names" && fail "Depends names a build-only package: $depends"
# dpkg shows each line of the description as it is, within 80 columns.
field Description | awk 'length > 80 { bad = 1 } END { exit bad }' ||
  fail "a description line is wider than 80 columns"

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$tmp/files"
data=./usr/share/games/mirvane
for f in ./usr/games/mirvane ./usr/share/applications/$id.desktop \
  ./usr/share/metainfo/$id.metainfo.xml ./usr/share/man/man6/mirvane.6.gz \
  ./usr/share/icons/hicolor/16x16/apps/$id.png ./usr/share/icons/hicolor/48x48/apps/$id.png \
  ./usr/share/icons/hicolor/scalable/apps/$id.svg ./usr/share/doc/mirvane/copyright \
  ./usr/share/doc/mirvane/changelog.gz \
  $data/config.ini $data/fonts/DejaVuSans.ttf $data/fonts/DejaVuSans-Bold.ttf; do
  grep -qxF "$f" "$tmp/files" || fail "the package lacks $f"
done
grep -vE '^\./usr/(games/mirvane|share/(games/mirvane|applications|metainfo|man|icons|doc)/)' \
  "$tmp/files" >"$tmp/stray" && fail "files outside the installed tree: $(cat "$tmp/stray")"
# The fonts are Debian's, linked, not copies.
dpkg-deb -c "$deb" | grep -F "$data/fonts/" >"$tmp/fonts"
for font in DejaVuSans DejaVuSans-Bold; do
  grep -qF "$data/fonts/$font.ttf -> ../../../fonts/truetype/dejavu/$font.ttf" "$tmp/fonts" ||
    fail "$font.ttf is not a link to Debian's: $(cat "$tmp/fonts")"
done
grep -q '^-' "$tmp/fonts" && fail "the package carries font files of its own: $(cat "$tmp/fonts")"
# Exactly what cmake --install puts in place.
DESTDIR=$tmp/root cmake --install "$build" >/dev/null
(cd "$tmp/root" && find . \( -type f -o -type l \) | sort) >"$tmp/installed"
diff "$tmp/installed" "$tmp/files" >"$tmp/diff" || fail "package and install differ: $(cat "$tmp/diff")"

# The game as unpacked from the package, beside copies of Debian's two DejaVu files where the
# links expect them: it plays, and says nothing about fonts.
unpacked=$tmp/unpacked
dpkg-deb -x "$deb" "$unpacked"
dejavu=$unpacked/usr/share/fonts/truetype/dejavu
mkdir -p "$dejavu"
for font in DejaVuSans DejaVuSans-Bold; do
  [[ -f /usr/share/fonts/truetype/dejavu/$font.ttf ]] || fail "fonts-dejavu-core is not installed"
  cp /usr/share/fonts/truetype/dejavu/$font.ttf "$dejavu/"
done
play() {
  (cd "$tmp" && env -u MIRVANE_DATA "$@" "$unpacked/usr/games/mirvane" --headless --autoplay 1 \
    --seed 1 >"$tmp/play.out" 2>"$tmp/play.err")
}
play || fail "the packaged game failed: $(cat "$tmp/play.err")"
grep -q "^level 1:" "$tmp/play.out" || fail "no level played: $(cat "$tmp/play.out")"
[[ -s $tmp/play.err ]] && fail "the packaged game spoke with Debian's fonts: $(cat "$tmp/play.err")"
# With the fonts gone and a fontconfig that knows none: one line saying why, no game.
rm -r "$dejavu"
cat >"$tmp/no-fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$tmp/no-such-folder</dir><cachedir>$tmp/fc-cache</cachedir></fontconfig>
EOF
play FONTCONFIG_FILE="$tmp/no-fonts.conf" && fail "the packaged game played without a font"
[[ $(wc -l <"$tmp/play.err") == 1 ]] && grep -q "no usable font" "$tmp/play.err" ||
  fail "without a font the game did not say so in one line: $(cat "$tmp/play.err")"
echo "check_deb: ok"
