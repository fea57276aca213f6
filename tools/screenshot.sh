#!/bin/sh
# Screenshots of the desktop application under a virtual X server: the
# splash, the main window after start-up and the window after a program ran.
#   tools/screenshot.sh [-b TELVARO_BINARY] [-p PROGRAM_TEXT] OUTPUT_DIR
# Writes OUTPUT_DIR/splash.png, main.png and run.png. Without -b it builds
# and uses build/bin/telvaro, the build of tools/start.sh.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)

default_binary=$root/build/bin/telvaro
binary=$default_binary
program='pendown repeat 4 [forward 100 right 90]'
while getopts b:p: option; do
  case $option in
    b) binary=$OPTARG ;;
    p) program=$OPTARG ;;
    *) echo "usage: $0 [-b binary] [-p program] output_dir" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { echo "usage: $0 [-b binary] [-p program] output_dir" >&2; exit 2; }
out=$1
mkdir -p "$out"

if [ -z "${TELVARO_SCREENSHOT_INNER:-}" ] && [ "$binary" = "$default_binary" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELVARO_TESTS=OFF >/dev/null
  cmake --build "$root/build" --target telvaro >/dev/null
fi

if [ -z "${TELVARO_SCREENSHOT_INNER:-}" ]; then
  export TELVARO_SCREENSHOT_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" -b "$binary" -p "$program" "$out"
fi

shot() { import -window root "$out/$1"; }

# The script ends the application with unsaved work; its recovery copy goes
# to a scratch data folder, not the user's.
XDG_DATA_HOME=$(mktemp -d)
export XDG_DATA_HOME

"$binary" &
app=$!
trap 'kill "$app" 2>/dev/null || true' EXIT

sleep 1
shot splash.png
# The splash lasts two seconds; then the main window settles at its size.
sleep 2.5
# The help and music windows bear the same title but are hidden.
window=$(xdotool search --sync --onlyvisible --name '^Telvaro' | head -n 1)
shot main.png

xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool type --window "$window" --delay 5 "$program"
xdotool key --window "$window" F9
sleep 2
shot run.png
