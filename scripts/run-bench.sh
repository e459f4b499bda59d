#!/usr/bin/env bash
# Runs every benchmark program of a build: scripts/run-bench.sh BUILD_DIR (e.g. build/release).
# The download jobs run one a program, each under /usr/bin/time, which adds the program's processor
# time and context switches (the virtual display, in a process of its own, is not counted).
set -euo pipefail

build_dir="${1:?usage: run-bench.sh BUILD_DIR}"
bench_dir="$build_dir/bench"
if [ ! -d "$bench_dir" ]; then
  echo "No benchmarks in $bench_dir (is Google Benchmark installed?)" >&2
  exit 1
fi

timed() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "  /usr/bin/time: %e s wall, %U s user, %S s system, %P CPU, \
%w voluntary and %c involuntary context switches" "$@"
  else
    "$@"
  fi
}

found=0
for program in "$bench_dir"/*_bench; do
  [ -x "$program" ] || continue
  found=1
  echo "== $(basename "$program")"
  if [ "$(basename "$program")" = download_bench ]; then
    echo "load: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) on $(nproc) cores"
    for mode in default fast; do
      for job in 100k 1m fonts; do
        timed "$program" "$job" "$mode"
      done
    done
    # Fast mode at the faster link rates, each job against its own floor at its rate.
    for rate in 230400 460800 921600; do
      for job in 1m fonts; do
        timed "$program" "$job" fast "$rate"
      done
    done
  else
    "$program"
  fi
done
if [ "$found" -eq 0 ]; then
  echo "No benchmark programs in $bench_dir" >&2
  exit 1
fi
