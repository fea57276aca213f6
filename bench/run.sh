#!/usr/bin/env bash
# Times the runner on the standard workloads (T100k with --trace): best of
# several runs, whole process, one core; peak memory (max RSS) per workload.
# Then the evaluator's micro-benchmarks, the drawing's record on W1 (run
# time with and without it, memory, rebuild), W1 in the window (offscreen
# and under Xvfb), loading help files into the help window, and hostile help
# files.
# usage: bench/run.sh [RUNS]   (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}

bash tools/install-deps.sh dev

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELVARO_GUI=ON -DTELVARO_TESTS=OFF -DTELVARO_BENCH=ON >/dev/null
cmake --build build-bench --target telvaro-run evaluator_bench record_bench gui_bench help_bench pacing_bench >/dev/null
runner=build-bench/bin/telvaro-run

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash bench/workloads.sh "$work"

printf '%-8s %10s %12s\n' workload "best s" "max RSS MB"
for w in empty W1 W2 W3 W4 M200k T100k; do
  options=(--no-wait)
  [[ $w == T100k ]] && options+=(--trace)
  best=""
  rss=0
  for _ in $(seq "$runs"); do
    out=$( { /usr/bin/time -f '%e %M' taskset -c 0 "$runner" "${options[@]}" "$work/$w.tlv" >/dev/null; } 2>&1 | tail -1)
    t=${out% *}
    m=${out#* }
    if [[ -z $best ]] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
    ((m > rss)) && rss=$m
  done
  printf '%-8s %10s %12.1f\n' "$w" "$best" "$(awk "BEGIN{print $rss/1024}")"
done

echo
echo "evaluator, ns per evaluation:"
taskset -c 0 build-bench/bench/evaluator_bench --benchmark_min_time=0.2 2>/dev/null | grep -E '^BM_'

echo
echo "the drawing's record:"
taskset -c 0 build-bench/bench/record_bench "$((runs * 3))"

echo
echo "W1 in the window against the same engine without one:"
bash bench/gui_bench.sh build-bench/bench/gui_bench "$runs"

echo
echo "help files of 1, 4 and 16 MB loaded into the help window and shown, ms:"
taskset -c 0 build-bench/bench/help_bench --benchmark_filter=BM_Load 2>/dev/null | grep -E '^BM_'

echo
echo "hostile help files shown and laid out whole, ms and peak memory (one process each):"
for kind in word table paragraph plain_word plain_paragraph paragraphs tables; do
  taskset -c 0 build-bench/bench/help_bench --benchmark_filter="BM_ShowHostile/$kind/" 2>/dev/null | grep -E '^BM_'
done

echo
echo "watched runs in a real X window: pacing, Stop during a glide, frames with 2,000 lines:"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" build-bench/bench/pacing_bench --repeats 3 2>/dev/null
