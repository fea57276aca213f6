#!/usr/bin/env bash
# Tries the README's commands the way a newcomer meets them: on a minimal
# Debian 12 root made with mmdebstrap, into which this checkout is cloned.
#   tools/check-fresh-machine.sh [start|test|both]
#     start  the start command, until the window is up (offscreen platform)
#     test   the test command, to its end
#     both   start, then test, each on a root of its own (default)
# Needs root, as the README's commands do. The base root is kept as a tarball
# in the temporary folder, so only the first run downloads it; every check
# unpacks it afresh, so nothing one check installed helps the next.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
mode=${1:-both}
case $mode in
  start | test | both) ;;
  *) echo "usage: $0 [start|test|both]" >&2; exit 2 ;;
esac
if ((EUID != 0)); then
  echo "$0: needs root (it installs packages inside a new root and mounts /proc, /sys and /dev there)" >&2
  exit 2
fi

# How long a check may take before it counts as failed. The start command
# builds the application; the test command builds everything twice.
start_limit=${TELVARO_FRESH_START_LIMIT:-1800}
test_limit=${TELVARO_FRESH_TEST_LIMIT:-4800}
# The window counts as up when the application has stayed running this long
# after the build ended.
window_seconds=10

work=${TMPDIR:-/tmp}/telvaro-fresh-machine
base=$work/bookworm-apt.tar
mkdir -p "$work"

say() { printf 'check-fresh-machine: %s\n' "$*"; }

if [ ! -s "$base" ]; then
  if ! command -v mmdebstrap >/dev/null; then
    say "installing mmdebstrap"
    DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends mmdebstrap >/dev/null
  fi
  say "making the base root (once; kept in $base)"
  if ! mmdebstrap --quiet --format=tar --variant=apt --include=git,ca-certificates bookworm "$base.part" >"$work/mmdebstrap.log" 2>&1; then
    say "FAILED: mmdebstrap"
    tail -n 30 "$work/mmdebstrap.log"
    rm -f "$base.part"
    exit 1
  fi
  mv "$base.part" "$base"
fi

root=""
unmount_root() {
  [ -n "$root" ] && [ -d "$root" ] || return 0
  # Deepest first: whatever the checks mounted inside, then /dev/pts, /dev,
  # /sys and /proc.
  findmnt -rn -o TARGET | grep -F "$root/" | sort -r | while read -r target; do
    umount -l "$target" 2>/dev/null || true
  done
}
remove_root() {
  unmount_root
  if [ -n "$root" ] && [ -d "$root" ] && ! findmnt -rn -o TARGET | grep -qF "$root/"; then
    rm -rf "$root"
  fi
  root=""
}
trap remove_root EXIT
trap 'exit 130' INT TERM

# Unpacks a fresh root, mounts what a system needs, clones this checkout's
# committed HEAD into /root/telvaro.
make_root() {
  root=$(mktemp -d "$work/root.XXXXXX")
  tar -C "$root" -xf "$base"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --make-rslave "$root/sys"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  git clone -q "$repo" "$root/root/telvaro"
  git -C "$root/root/telvaro" checkout -q "$(git -C "$repo" rev-parse HEAD)"
}

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

fail() {
  local what=$1 log=$2
  say "FAILED: $what; the last lines of $log:"
  tail -n 40 "$log" | sed 's/^/  | /'
  exit 1
}

# The application started inside the current root, if it runs.
app_in_root() {
  local p
  for p in $(pgrep -x telvaro); do
    if [ "$(readlink "/proc/$p/root")" = "$root" ]; then
      echo "$p"
      return
    fi
  done
}

check_start() {
  local log=$work/start.log
  say "start command: bash tools/start.sh (log: $log)"
  make_root
  in_root bash -c 'cd /root/telvaro && QT_QPA_PLATFORM=offscreen exec bash tools/start.sh' >"$log" 2>&1 &
  local pid=$! waited=0 up=0 app=""
  while kill -0 "$pid" 2>/dev/null; do
    app=$(app_in_root)
    if [ -n "$app" ]; then
      ((up += 1))
      if ((up >= window_seconds)); then break; fi
    fi
    sleep 1
    ((waited += 1))
    if ((waited > start_limit)); then
      kill "$pid" 2>/dev/null || true
      [ -z "$app" ] || kill "$app" 2>/dev/null || true
      fail "the start command did not bring the window up within $start_limit s" "$log"
    fi
  done
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" && status=0 || status=$?
    fail "the start command ended (exit status $status) before the window stayed up for $window_seconds s" "$log"
  fi
  kill "$app"
  wait "$pid" 2>/dev/null || true
  say "start command: the window is up after $waited s"
  remove_root
}

check_test() {
  local log=$work/test.log
  say "test command: bash tools/test.sh (log: $log)"
  make_root
  local started=$SECONDS
  if ! in_root timeout "$test_limit" bash -c 'cd /root/telvaro && bash tools/test.sh' >"$log" 2>&1; then
    fail "the test command" "$log"
  fi
  say "test command: passed in $((SECONDS - started)) s"
  remove_root
}

case $mode in
  start) check_start ;;
  test) check_test ;;
  both) check_start; check_test ;;
esac
say "passed ($mode)"
