#!/usr/bin/env bash
# Installs the Debian packages Mirvane needs. Safe to run again: it only asks apt for what is
# missing, and shows apt's own progress while it works.
#   (no flag)   what building and running the game needs (tools/run.sh)
#   --dev       also what the tests and the asset tools need (tools/test.sh): GoogleTest,
#               the benchmark library, clang for the fuzz targets and tclsh for their SQLite
#               (tools/fuzz_deps.sh), clang-format, Xvfb with xprop, xwininfo and xdotool for
#               the window tests, the voice makers (and numpy for their comparison), the
#               installed tree's checkers and fonttools (a test cuts the site's fonts as the web
#               build does), num2words (the written numbers' cross-check)
#   --web       the WebAssembly compiler and the site's makers (fonttools to cut the fonts
#               down to the letters the game writes, brotli beside gzip for the precompressed
#               copies); --web-test also the browser and node for tests/browser (flags may
#               be combined)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libglm-dev libstb-dev libsqlite3-dev libvorbis-dev libfreetype-dev libfontconfig-dev
  libglfw3-dev libgles-dev libegl-dev libgl-dev libopenal-dev
  libgl1-mesa-dri libegl-mesa0
)
web_packages=(emscripten python3 fonttools brotli)
for flag in "$@"; do
  case $flag in
    --dev)
      packages+=(
        clang-format libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
        clang libclang-rt-14-dev tcl xvfb xauth x11-utils xdotool
        fonts-dejavu-core espeak-ng sox vorbis-tools ffmpeg fonttools
        desktop-file-utils appstream man-db dpkg-dev sqlite3 python3 python3-numpy
        lintian git python3-num2words
      )
      ;;
    --web) packages+=("${web_packages[@]}") ;;
    --web-test)
      packages+=("${web_packages[@]}" chromium)
      # node and npm may come from elsewhere than Debian: only ask for what is not there.
      command -v node >/dev/null || packages+=(nodejs)
      command -v npm >/dev/null || packages+=(npm)
      ;;
    *)
      echo "usage: tools/setup.sh [--dev] [--web] [--web-test]" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
