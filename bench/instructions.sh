#!/usr/bin/env bash
# The runner's cost in instructions (callgrind, deterministic on a loaded
# machine) and its wall time against two peers, Python's turtle (animation
# off) and UCBLogo, on the standard workloads (bench/workloads.sh):
#   - instructions for start-up (the empty program, start to exit);
#   - instructions per iteration of W1 and of W3 and per straight-line
#     statement (M200k's), each the difference of two runs of different
#     lengths, so start-up and exit drop out;
#   - per workload the median wall seconds of the runner and of each peer in
#     pairs (runner, peer, runner, peer …), the median of the pairs' ratios,
#     and the runner's peak memory (max RSS).
# The peers draw into an X server: without DISPLAY the script runs itself
# under xvfb-run. Needs valgrind, python3-tk and ucblogo
# (tools/install-deps.sh dev).
# usage: bench/instructions.sh [RUNS] [RUNNER]
#   RUNS    pairs per workload (default 5)
#   RUNNER  a telvaro-run to measure (default: build-bench's, built first)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
runner=${2:-}

if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$runs" "$runner"
fi

if [[ -z $runner ]]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELVARO_GUI=ON -DTELVARO_TESTS=OFF \
    -DTELVARO_BENCH=ON >/dev/null
  cmake --build build-bench --target telvaro-run >/dev/null
  runner=build-bench/bin/telvaro-run
fi
runner=$(realpath "$runner")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash bench/workloads.sh "$work"
bash bench/peers/logo_workloads.sh "$work"

# Instructions the runner executes on the program text $1, start to exit.
instructions() {
  printf '%s\n' "$1" >"$work/probe.tlv"
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
    "$runner" --no-wait "$work/probe.tlv" 2>&1 >/dev/null | sed -n 's/^==[0-9]*== Collected : //p'
}

# Instructions per unit of $3: the difference of the programs $1 (of $3
# units) and $2 (of $4 units).
per_unit() {
  local long short
  long=$(instructions "$1")
  short=$(instructions "$2")
  echo $(((long - short) / ($3 - $4)))
}

straight_lines() { printf 'forward 1 right 1\n%.0s' $(seq "$1"); }

echo "instructions (callgrind):"
printf '  %-40s %12s\n' "start-up and exit, empty program" "$(instructions '')"
printf '  %-40s %12s\n' "per W1 iteration" \
  "$(per_unit 'pendown repeat 100000 [forward 1 right 1]' 'pendown repeat 20000 [forward 1 right 1]' 100000 20000)"
printf '  %-40s %12s\n' "per W3 iteration" \
  "$(per_unit 'variable x repeat 1000000 [x = x+1]' 'variable x repeat 200000 [x = x+1]' 1000000 200000)"
printf '  %-40s %12s\n' "per straight-line statement (M200k)" \
  "$(per_unit "$(straight_lines 200000)" "$(straight_lines 40000)" 400000 80000)"

echo
echo "wall seconds, medians of $runs pairs; the runner's peak memory:"
printf '  %-8s %9s %9s %7s %9s %9s %7s %11s\n' workload runner python ratio runner ucblogo ratio "runner MB"
for w in empty W1 W2 W3 W4; do
  read -r ta tp rp ma _ < <(/usr/bin/python3 bench/peers/paired.py "$runs" \
    "$runner --no-wait $work/$w.tlv" "/usr/bin/python3 bench/peers/turtle_workloads.py $w")
  read -r tb tl rl mb _ < <(/usr/bin/python3 bench/peers/paired.py "$runs" \
    "$runner --no-wait $work/$w.tlv" "ucblogo $work/$w.lg")
  printf '  %-8s %9s %9s %7s %9s %9s %7s %11s\n' "$w" "$ta" "$tp" "$rp" "$tb" "$tl" "$rl" \
    "$(awk "BEGIN{print ($ma > $mb ? $ma : $mb)}")"
done
for w in M200k T100k; do
  options=(--no-wait)
  [[ $w == T100k ]] && options+=(--trace)
  peak=$( { /usr/bin/time -f '%M' "$runner" "${options[@]}" "$work/$w.tlv" >/dev/null; } 2>&1 | tail -1)
  printf '  %-8s %9s %9s %7s %9s %9s %7s %11.1f\n' "$w" - - - - - - "$(awk "BEGIN{print $peak/1024}")"
done
