#!/usr/bin/env bash
# The largest program files: the runner on 64 MiB (the most any reader
# accepts) of empty lines and of "forward 1" lines, and the window opening
# and running the largest file it accepts of each kind. Time and peak memory
# (max RSS) of each, one process per file.
# usage: bench/big_files.sh [BUILD_DIR]   (default build-bench, built here)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
if [[ $# -eq 0 ]]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELVARO_GUI=ON -DTELVARO_TESTS=OFF \
    -DTELVARO_BENCH=ON >/dev/null
  cmake --build build-bench --target telvaro-run open_bench >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'EOF'
import sys
limit = 64 << 20
open(sys.argv[1] + '/empty64.tlv', 'wb').write(b'\n' * limit)
line = b'forward 1\r\n'
open(sys.argv[1] + '/short64.tlv', 'wb').write(line * (limit // len(line)))
EOF

echo "runner, --no-wait:"
printf '%-14s %10s %8s %12s\n' file "size MB" "s" "max RSS MB"
for f in empty64 short64; do
  out=$( { /usr/bin/time -f '%e %M' "$build/bin/telvaro-run" --no-wait "$work/$f.tlv" >/dev/null; } 2>&1 | tail -1)
  printf '%-14s %10.1f %8s %12.1f\n' "$f" "$(awk "BEGIN{print $(stat -c %s "$work/$f.tlv")/1048576}")" \
    "${out% *}" "$(awk "BEGIN{print ${out#* }/1024}")"
done

echo
echo "window (offscreen), the largest file it opens:"
"$build/bench/open_bench" --write "$work" 2>/dev/null
for f in lines statements; do
  /usr/bin/time -f '%M' -o "$work/rss" "$build/bench/open_bench" "$work/$f.tlv" 2>/dev/null
  echo "  whole process: max RSS $(awk "BEGIN{print $(tail -1 "$work/rss")/1024}") MB"
done
