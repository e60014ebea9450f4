#!/usr/bin/env bash
# Installs the Debian packages Mirvane needs to build, test and make its assets.
# Safe to run again: it only asks apt for what is missing. With --dev it adds what only the
# test command needs (clang for the fuzz targets); with --web the WebAssembly compiler, and
# with --web-test also the browser and node for tests/browser (flags may be combined).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libglm-dev libstb-dev libsqlite3-dev libvorbis-dev libfreetype-dev libfontconfig-dev zlib1g-dev
  libglfw3-dev libgles-dev libegl-dev libgl-dev libopenal-dev
  xvfb xauth libgl1-mesa-dri libegl-mesa0
  fonts-dejavu-core espeak-ng sox vorbis-tools
)
for flag in "$@"; do
  case $flag in
    --dev)
      # The installed tree's checks (tests/install): desktop entry, metainfo, manual page,
      # and the .deb's shared-library dependencies.
      packages+=(clang libclang-rt-14-dev desktop-file-utils appstream man-db dpkg-dev)
      ;;
    --web) packages+=(emscripten) ;;
    --web-test)
      packages+=(emscripten chromium)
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
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
