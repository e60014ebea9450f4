#!/usr/bin/env bash
# Builds the Debian package in a temporary folder and checks its control fields (Depends from
# the program's shared libraries) and that it holds the installed files and nothing else.
#   check_deb.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/mirvane-deb-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "check_deb: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp" >"$tmp/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$tmp/cpack.log")"
deb=$tmp/mirvane_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $deb"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == mirvane ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture"
[[ $(field Section) == games ]] || fail "Section: $(field Section)"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for lib in libc6 libstdc++6 libglfw3 libgles2 libopenal1 libsqlite3-0 libvorbisfile3 \
  libfreetype6 libfontconfig1; do
  grep -qxF "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
done
# The build's own libraries are linked in; none of the packages built only for it belong here.
grep -qE -- '-dev$|gtest|benchmark' <<<"$names" && fail "Depends names a build-only package: $depends"

dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort >"$tmp/files"
for f in ./usr/bin/mirvane ./usr/share/applications/org.mirvane.Mirvane.desktop \
  ./usr/share/metainfo/org.mirvane.Mirvane.metainfo.xml ./usr/share/man/man6/mirvane.6 \
  ./usr/share/icons/hicolor/48x48/apps/org.mirvane.Mirvane.png ./usr/share/doc/mirvane/copyright \
  ./usr/share/mirvane/config.ini ./usr/share/mirvane/fonts/LICENSE; do
  grep -qxF "$f" "$tmp/files" || fail "the package lacks $f"
done
grep -vE '^\./usr/(bin/mirvane|share/(mirvane|applications|metainfo|man|icons|doc)/)' \
  "$tmp/files" >"$tmp/stray" && fail "files outside the installed tree: $(cat "$tmp/stray")"
# Exactly what cmake --install puts in place.
DESTDIR=$tmp/root cmake --install "$build" --prefix /usr >/dev/null
(cd "$tmp/root" && find . -type f | sort) >"$tmp/installed"
diff "$tmp/installed" "$tmp/files" >"$tmp/diff" || fail "package and install differ: $(cat "$tmp/diff")"
echo "check_deb: ok"
