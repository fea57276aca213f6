#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehavior-
# Sanitizer, libFuzzer) and runs each for a fixed time.
# usage: fuzz/run.sh [SECONDS_PER_TARGET]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

bash tools/install-deps.sh dev

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTELVARO_FUZZ=ON -DTELVARO_SANITIZE=ON -DTELVARO_GUI=OFF -DTELVARO_TESTS=OFF
cmake --build build-fuzz -j "$(nproc)" --target fuzz_evaluator fuzz_program fuzz_rtf

for target in fuzz_evaluator fuzz_program fuzz_rtf; do
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  seeds=(fuzz/seeds/$target/*)
  # The help reader's test fixtures come from real writers; they seed it.
  if [[ $target == fuzz_rtf ]]; then seeds=(tests/help/fixtures/*.rtf); fi
  cp -n "${seeds[@]}" "$corpus"/ 2>/dev/null || true
  # Each target's dictionary (fuzz/make_dicts.py) holds the words its reader
  # acts on: keywords in all their spellings and encodings, function names
  # and operators, RTF control words. Random bytes rarely spell them.
  dictionary=fuzz/${target#fuzz_}.dict
  options=(-max_len=8192)
  if [[ $target == fuzz_program ]]; then
    # Programs need room to grow into nested blocks and long lines. With the
    # default length control they stay under 100 bytes for minutes; with
    # none at all the first minutes go on inputs of tens of kilobytes, several
    # times slower, and find less.
    options=(-max_len=65536 -len_control=10)
  fi
  echo "== $target for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=0 build-fuzz/fuzz/$target "$corpus" -dict="$dictionary" "${options[@]}" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1
done
