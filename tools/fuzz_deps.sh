#!/usr/bin/env bash
# Builds the libraries the desktop backend wraps (FreeType, libogg and libvorbis, SQLite) from
# Debian's own source packages, instrumented like the fuzz preset's code: coverage for
# libFuzzer, address and undefined-behaviour sanitizers. Linked against the system's
# uninstrumented copies, a fuzz target is blind inside them (the preset's MIRVANE_FUZZ_DEPS
# points CMakeLists.txt here instead). tools/fuzz.sh runs this before every build.
#
#   tools/fuzz_deps.sh [DIR]   into DIR (default build/fuzz/deps): DIR/include, DIR/lib
#
# The version built is the one the machine's -dev package came from (so the fuzzers check the
# library the game links), or the newest source Debian offers when that one is gone. A
# library is rebuilt only when that version, this script or the compiler changes; its
# unpacked sources stay in DIR/src for reading a stack trace.
#
# Source packages need a deb-src entry: when apt has none, this writes one mirroring
# /etc/apt/sources.list.d/debian.sources into a file of its own, mirvane-deb-src.sources
# beside it, and updates apt's lists once.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD
deps=$(realpath -m "${1:-build/fuzz/deps}")
mkdir -p "$deps/stamps" "$deps/logs"
# Two fuzz runs started together must not build into the same folder.
exec 9>"$deps/.lock"
flock 9

say() { echo "fuzz_deps: $*" >&2; }

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi

has_deb_src() {
  grep -Eqs '^[[:space:]]*(deb-src[[:space:]]|Types:.*\<deb-src\>)' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources
}

ensure_deb_src() {
  local list=/etc/apt/sources.list.d/mirvane-deb-src.sources
  local from=/etc/apt/sources.list.d/debian.sources
  if ! has_deb_src; then
    if [[ ! -r $from ]]; then
      say "apt has no deb-src entry and there is no $from to mirror: add one by hand"
      exit 1
    fi
    say "adding Debian's source packages to apt ($list)"
    sed 's/^Types:.*\<deb\>.*/Types: deb-src/' "$from" | "${sudo_cmd[@]}" tee "$list" >/dev/null
  fi
  # Lists written before the entry existed name no sources.
  if ! apt-cache showsrc --only-source sqlite3 2>/dev/null | grep -q '^Version:'; then
    say "updating apt's lists for the source packages"
    "${sudo_cmd[@]}" apt-get update -q >"$deps/logs/apt-update.log" 2>&1 ||
      { cat "$deps/logs/apt-update.log" >&2; exit 1; }
  fi
}

# The source version to build: that of the installed BINARY package, else the newest listed.
source_version() {
  local src=$1 binary=$2 installed listed best=
  installed=$(dpkg-query -W -f='${source:Version}' "$binary" 2>/dev/null || true)
  listed=$(apt-cache showsrc --only-source "$src" | sed -n 's/^Version: //p' | sort -u)
  if [[ -z $listed ]]; then
    say "Debian lists no source package $src"
    exit 1
  fi
  if [[ -n $installed ]] && grep -qxF "$installed" <<<"$listed"; then
    echo "$installed"
    return
  fi
  for v in $listed; do
    if [[ -z $best ]] || dpkg --compare-versions "$v" gt "$best"; then
      best=$v
    fi
  done
  say "$src $installed (of $binary) is no longer offered; building $best"
  echo "$best"
}

# Unpacks SRC=VERSION (Debian's patches applied) into $deps/src and prints the folder.
fetch() {
  local src=$1 version=$2 work=$deps/src/$1
  rm -rf "$work"
  mkdir -p "$work"
  (cd "$work" && apt-get source -q --only-source "$src=$version") >&2 || return 1
  # The archives are not needed once unpacked.
  find "$work" -maxdepth 1 -type f -delete
  find "$work" -mindepth 1 -maxdepth 1 -type d -print -quit
}

# Instrumented as OSS-Fuzz builds libraries, with CMakeLists.txt's fuzz checks. Their
# undefined behaviour stays recoverable, unlike the game's, so that the few faults of theirs
# already known can be named in tools/sanitizers/ubsan.supp; tools/fuzz.sh makes every other
# one fatal. They are shared libraries under their usual names: a library the system links
# by name (fontconfig needs libfreetype.so.6) finds the instrumented copy already loaded, and
# LeakSanitizer suppressions name them as they name the system's (lsan.supp).
cflags="-O1 -gline-tables-only -fno-omit-frame-pointer"
cflags+=" -fsanitize=fuzzer-no-link,address,undefined"
ldflags="-fsanitize=address,undefined"
recipe=$( (sha256sum "$here/tools/fuzz_deps.sh"; clang --version | head -1) | sha256sum | cut -c1-16)

cmake_dep() {
  local name=$1 tree=$2
  shift 2
  env CC=clang CFLAGS="$cflags ${extra_cflags:-}" LDFLAGS="$ldflags" \
    cmake -S "$tree" -B "$deps/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX="$deps" \
    -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_PREFIX_PATH="$deps" \
    -DCMAKE_INSTALL_RPATH="$deps/lib" "$@" &&
    cmake --build "$deps/build/$name" && cmake --install "$deps/build/$name"
}

build_ogg() {
  # A mutated page keeps its old checksum: without the check (libogg's own switch for
  # fuzzing, configure's --disable-crc) the fuzzer reaches the codec behind it.
  extra_cflags=-DDISABLE_CRC cmake_dep libogg "$1" -DINSTALL_DOCS=OFF
}

build_vorbis() {
  cmake_dep libvorbis "$1"
}

build_freetype() {
  # What Debian's package is built with: zlib, PNG and Brotli, neither bzip2 nor HarfBuzz.
  cmake_dep freetype "$1" -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON -DFT_REQUIRE_BROTLI=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_HARFBUZZ=ON
}

build_sqlite3() {
  local tree=$1 out=$deps/build/sqlite3 options
  # The -D options of Debian's package, read from its rules, and those its configure switches
  # (--enable-fts4, --enable-fts5) add.
  # shellcheck disable=SC2016 # $(CFLAGS) is make's
  options=$(cd "$tree" &&
    printf 'include debian/rules\nmirvane-print-cflags:\n\t@echo $(CFLAGS)\n' |
    env -u CFLAGS make --no-print-directory -s -f - mirvane-print-cflags |
      tr ' ' '\n' | grep '^-DSQLITE_')
  [[ -n $options ]] || { echo "no SQLite options found in debian/rules" >&2; return 1; }
  mkdir -p "$out"
  # One C file made from the sources by SQLite's own scripts (tclsh), built uninstrumented;
  # then only the library is instrumented.
  (cd "$out" && env -u CFLAGS -u LDFLAGS CC=clang "$tree/configure" --disable-tcl \
    --enable-fts5 && make -j"$(nproc)" sqlite3.c) || return 1
  # shellcheck disable=SC2086 # one word per option
  clang $cflags $ldflags -fPIC -shared -D_HAVE_SQLITE_CONFIG_H -I"$out" $options \
    -DSQLITE_ENABLE_FTS4 -DSQLITE_ENABLE_FTS5 "$out/sqlite3.c" -o "$out/libsqlite3.so.0" \
    -Wl,-soname,libsqlite3.so.0 -lm -ldl -lpthread || return 1
  mkdir -p "$deps/include" "$deps/lib"
  cp "$out/sqlite3.h" "$out/sqlite3ext.h" "$deps/include/"
  cp "$out/libsqlite3.so.0" "$deps/lib/"
  ln -sf libsqlite3.so.0 "$deps/lib/libsqlite3.so"
}

build() {
  case $1 in
    libogg) build_ogg "$2" ;;
    libvorbis) build_vorbis "$2" ;;
    freetype) build_freetype "$2" ;;
    sqlite3) build_sqlite3 "$2" ;;
  esac
}

# name, source package, the binary package whose version counts, what it builds on
libraries=(
  "libogg libogg libogg-dev"
  "libvorbis libvorbis libvorbis-dev libogg"
  "freetype freetype libfreetype-dev"
  "sqlite3 sqlite3 libsqlite3-dev"
)

declare -A want
stale=()
ensure_deb_src
for entry in "${libraries[@]}"; do
  read -r name src binary after <<<"$entry"
  want[$name]="$src $(source_version "$src" "$binary") $recipe${after:+ ${want[$after]}}"
  if [[ $(cat "$deps/stamps/$name" 2>/dev/null) != "${want[$name]}" ]]; then
    stale+=("$name")
  fi
done
((${#stale[@]} > 0)) || exit 0

build_one() {
  local name=$1 src version tree log=$deps/logs/$1.log
  read -r src version _ <<<"${want[$name]}"
  rm -f "$deps/stamps/$name"
  rm -rf "$deps/build/$name"
  say "building $src $version (log: $log)"
  if ! tree=$(fetch "$src" "$version" 2>"$log") || ! build "$name" "$tree" >>"$log" 2>&1; then
    tail -40 "$log" >&2
    say "building $src failed"
    return 1
  fi
  rm -rf "$deps/build/$name"
  echo "${want[$name]}" >"$deps/stamps/$name"
}

# SQLite is one large C file, compiled on one core: it goes first and alone, the others
# one after the other beside it.
pids=()
for name in "${stale[@]}"; do
  if [[ $name == sqlite3 ]]; then
    build_one sqlite3 &
    pids+=($!)
  fi
done
failed=0
for name in "${stale[@]}"; do
  [[ $name == sqlite3 ]] || build_one "$name" || { failed=1; break; }
done
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
exit "$failed"
