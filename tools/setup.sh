#!/usr/bin/env bash
# Installs the Debian packages Mirvane needs to build, test and make its assets.
# Safe to run again: it only asks apt for what is missing. With --dev it adds what only the
# test command needs (clang for the fuzz targets).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libglm-dev libstb-dev libsqlite3-dev libvorbis-dev libfreetype-dev libfontconfig-dev zlib1g-dev
  libglfw3-dev libgles-dev libegl-dev libgl-dev libopenal-dev
  xvfb xauth libgl1-mesa-dri libegl-mesa0
  fonts-dejavu-core espeak-ng sox vorbis-tools
)
if [[ ${1:-} == --dev ]]; then
  packages+=(clang libclang-rt-14-dev)
fi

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
