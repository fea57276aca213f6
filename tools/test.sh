#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests: once in a
# normal build, once with AddressSanitizer and UndefinedBehaviorSanitizer.
# The help files must be current and complete first, and the fuzz targets'
# dictionaries current.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh test
jobs=$(nproc)

python3 tools/make_help.py --check
python3 fuzz/make_dicts.py --check

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELVARO_TESTS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTELVARO_TESTS=ON -DTELVARO_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
