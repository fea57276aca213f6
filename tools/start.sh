#!/usr/bin/env bash
# Installs what is missing, builds Telvaro and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELVARO_TESTS=OFF
cmake --build build -j "$(nproc)"
exec ./build/bin/telvaro "$@"
