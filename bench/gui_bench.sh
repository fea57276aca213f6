#!/usr/bin/env bash
# Runs gui_bench on the offscreen platform and in a real X window under Xvfb.
# usage: bench/gui_bench.sh [GUI_BENCH_BINARY] [REPEATS]
set -euo pipefail
bench=${1:-build-bench-gui/bench/gui_bench}
repeats=${2:-3}
echo "== offscreen"
QT_QPA_PLATFORM=offscreen "$bench" --repeats "$repeats"
echo "== xcb under Xvfb"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$bench" --repeats "$repeats"
