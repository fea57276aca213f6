#!/usr/bin/env bash
# Installs, as root on Debian 12, every package that building, testing and
# running Telvaro need. Does nothing when all are present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev
  qt6-base-dev libjpeg-dev libpng-dev libfluidsynth-dev timgm6mb-soundfont libasound2-dev
  libx11-dev libxkbfile-dev libxtst-dev x11-xkb-utils xkb-data xvfb xauth x11-apps x11-utils xdotool
  imagemagick sox libjpeg-turbo-progs poppler-utils fonts-dejavu-core fonts-oflb-euterpe
  clang libclang-rt-14-dev time
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
