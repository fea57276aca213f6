"""Paired wall-clock timing of two commands: A B A B …, each pair's ratio.

usage: python3 paired.py RUNS 'COMMAND A' 'COMMAND B'
prints: median wall seconds of A and of B, the median of the pairs' A/B
ratios, and each command's peak memory (largest max RSS of its runs, MB).
Pairing keeps the ratio meaningful while the machine's speed drifts; the
median keeps one slow or lucky run from moving it. Output of the commands
is discarded.
"""
import os
import shlex
import statistics
import subprocess
import sys
import time


def run(command):
    start = time.perf_counter()
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return time.perf_counter() - start, usage.ru_maxrss / 1024


runs = int(sys.argv[1])
a, b = shlex.split(sys.argv[2]), shlex.split(sys.argv[3])
run(a)
run(b)
times_a, times_b, ratios, peak_a, peak_b = [], [], [], 0.0, 0.0
for _ in range(runs):
    ta, ma = run(a)
    tb, mb = run(b)
    times_a.append(ta)
    times_b.append(tb)
    ratios.append(ta / tb)
    peak_a, peak_b = max(peak_a, ma), max(peak_b, mb)
print(f"{statistics.median(times_a):8.3f} {statistics.median(times_b):8.3f} "
      f"{statistics.median(ratios):8.3f} {peak_a:8.1f} {peak_b:8.1f}")
