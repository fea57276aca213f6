#!/usr/bin/env bash
# The class report against running the same programs one after another:
# 200 small programs through telvaro-run --class (as many at once as the
# machine has cores) and through a telvaro-run each, in turn; best of RUNS
# each, wall time. Then the peak memory (VmHWM) of the report's own process
# for 1,000 programs with a model, read from /proc while it runs (its
# children, which each run a program, are not counted: they come and go).
# usage: bench/class_report.sh [RUNS] [BUILD_DIR]   (defaults 3, build-bench built here)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
build=${2:-build-bench}
if [[ $# -lt 2 ]]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELVARO_GUI=ON -DTELVARO_TESTS=OFF \
    -DTELVARO_BENCH=ON >/dev/null
  cmake --build build-bench --target telvaro-run >/dev/null
fi
runner=$build/bin/telvaro-run

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A class as pupils write it: shapes of a few dozen to a few thousand
# statements, one in ten with a misspelt word.
python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
shapes = [
    'pendown repeat 4 [forward {n} right 90]',
    'pendown repeat 5 [forward {n} right 144]',
    'pendown repeat 36 [forward {n} right 170]',
    'pendown repeat 360 [forward 2 right 1] right 90 forward {n}',
    'pendown variable i i = 1 repeat 200 [forward i right 91 i = i + 1] back {n}',
]
for count in (200, 1000):
    folder = os.path.join(work, f'class{count}')
    os.mkdir(folder)
    for k in range(count):
        text = shapes[k % len(shapes)].format(n=40 + k % 97)
        if k % 10 == 9:
            text = text.replace('pendown', 'pendwn', 1)
        with open(os.path.join(folder, f'pupil{k:04d}.tlv'), 'w') as f:
            f.write(text + '\n')
PY

best() { sort -g | head -1; }
seconds() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  awk "BEGIN{print $EPOCHREALTIME - $start}"
}
one_after_another() { for f in "$work"/class200/*.tlv; do "$runner" "$f" >/dev/null || true; done; }

sequential=$(for _ in $(seq "$runs"); do seconds one_after_another; done | best)
report=$(for r in $(seq "$runs"); do seconds "$runner" --class "$work/class200" --report "$work/out$r"; done | best)
printf '200 programs, %s cores: one after another %.2f s, --class %.2f s, ratio %.2f\n' \
  "$(nproc)" "$sequential" "$report" "$(awk "BEGIN{print $report / $sequential}")"

"$runner" --class "$work/class1000" --report "$work/out1000" --model "$work/class1000/pupil0000.tlv" >/dev/null &
pid=$!
peak=0
# A process that has ended has no VmHWM left, though its entry stays until
# it is waited for.
while kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null) && [[ -n $kb ]]; do
  if ((kb > peak)); then peak=$kb; fi
  sleep 0.1
done
wait "$pid" || true
printf '1000 programs with a model: the report process peaked at %.1f MB\n' "$(awk "BEGIN{print $peak / 1024}")"
