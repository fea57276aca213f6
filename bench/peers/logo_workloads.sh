#!/usr/bin/env bash
# Writes the runner's standard workloads as UCBLogo programs into DIR:
# empty.lg, W1.lg … W4.lg. Each ends with bye, so ucblogo exits after it.
# usage: bench/peers/logo_workloads.sh DIR
set -euo pipefail
dir=$1
echo 'bye' >"$dir/empty.lg"
printf '%s\nbye\n' 'pd repeat 100000 [fd 1 rt 1]' >"$dir/W1.lg"
printf '%s\nbye\n' 'pd make "i 1 repeat 2000 [fd :i rt 91 make "i :i+1]' >"$dir/W2.lg"
printf '%s\nbye\n' 'make "x 0 repeat 1000000 [make "x :x+1]' >"$dir/W3.lg"
printf '%s\nbye\n' 'pd repeat 36 [repeat 360 [fd 2 rt 1] rt 10]' >"$dir/W4.lg"
