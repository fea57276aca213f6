#!/usr/bin/env bash
# Writes the runner's standard workloads into DIR as program files:
#   empty  an empty program (start-up and exit alone)
#   W1     100,000 one-pixel lines, turning by 1°
#   W2     2,000 ever longer lines, turning by 91°, with a variable
#   W3     a million assignments, nothing drawn
#   W4     36 circles of 360 two-pixel lines
#   M200k  200,000 lines of 'forward 1 right 1', no loop
#   T100k  one line of 100,000 statements (run with --trace)
# usage: bench/workloads.sh DIR
set -euo pipefail
dir=$1
echo '' >"$dir/empty.tlv"
echo 'pendown repeat 100000 [forward 1 right 1]' >"$dir/W1.tlv"
echo 'pendown variable i i = 1 repeat 2000 [forward i right 91 i = i+1]' >"$dir/W2.tlv"
echo 'variable x repeat 1000000 [x = x+1]' >"$dir/W3.tlv"
echo 'pendown repeat 36 [repeat 360 [forward 2 right 1] right 10]' >"$dir/W4.tlv"
printf 'forward 1 right 1\n%.0s' $(seq 200000) >"$dir/M200k.tlv"
# A trace must cost the same per statement however far along the line the
# statement stands.
{ printf 'forward 1 %.0s' $(seq 100000); echo; } >"$dir/T100k.tlv"
