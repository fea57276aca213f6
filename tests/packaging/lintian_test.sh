#!/usr/bin/env bash
# Makes the Debian package of a built tree in a temporary folder (CPack
# packs what the build made; nothing is compiled) and has lintian check it.
# Any error or warning fails the test; information and pedantic notes do not.
# Exits 77, which CTest counts as skipped, where lintian or CPack's Debian
# tools (dpkg-dev, file) are missing.
#   tests/packaging/lintian_test.sh CPACK BUILD_DIR
set -euo pipefail
cpack=$1
build=$2

for tool in lintian dpkg-shlibdeps file; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (tools/install-deps.sh test installs lintian and what it needs)"
    exit 77
  fi
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  exit 1
fi
debs=("$out"/*.deb)
echo "lintian ${debs[*]##*/}"
lintian --fail-on error,warning "${debs[@]}"
