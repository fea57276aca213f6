#!/usr/bin/env bash
# Installs, as root on Debian 12, the packages Telvaro needs; does nothing
# when they are all present.
#   tools/install-deps.sh [run|test|dev]
#     run   building and running the application and the runner (default)
#     test  run, plus what the tests and the screenshots add
#     dev   test, plus what fuzzing, the benchmarks and the Debian package add
#           (the bench group: valgrind and the peers the runner is timed
#           against, Python's turtle and UCBLogo; never a run dependency)
set -euo pipefail
level=${1:-run}

run=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libjpeg-dev libpng-dev libx11-dev
  libfluidsynth-dev libasound2-dev timgm6mb-soundfont
  fonts-dejavu-core qt6-translations-l10n
)
test=(
  libgtest-dev
  libjpeg-turbo-progs poppler-utils python3 python3-mido
  xvfb xauth xdotool imagemagick libxtst-dev
  desktop-file-utils appstream
  lintian chromium librsvg2-bin
)
dev=(
  clang libclang-rt-14-dev libbenchmark-dev time
  dpkg-dev file
)
bench=(
  valgrind python3-tk ucblogo
)

case $level in
  run) packages=("${run[@]}") ;;
  test) packages=("${run[@]}" "${test[@]}") ;;
  dev) packages=("${run[@]}" "${test[@]}" "${dev[@]}" "${bench[@]}") ;;
  *) echo "usage: $0 [run|test|dev]" >&2; exit 2 ;;
esac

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
