#!/usr/bin/env bash
# Runs gui_bench on the offscreen platform and in a real X window under Xvfb.
# usage: bench/gui_bench.sh [GUI_BENCH_BINARY] [REPEATS]
# Without a binary it builds and uses build-bench/bench/gui_bench, the build
# of bench/run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${1:-build-bench/bench/gui_bench}
repeats=${2:-3}
if [[ $# -eq 0 ]]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELVARO_GUI=ON -DTELVARO_TESTS=OFF \
    -DTELVARO_BENCH=ON >/dev/null
  cmake --build build-bench --target gui_bench >/dev/null
fi
echo "== offscreen"
QT_QPA_PLATFORM=offscreen "$bench" --repeats "$repeats"
echo "== xcb under Xvfb"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$bench" --repeats "$repeats"
