#!/usr/bin/env bash
# Runs every benchmark program of a build: scripts/run-bench.sh BUILD_DIR (e.g. build/release).
set -euo pipefail

build_dir="${1:?usage: run-bench.sh BUILD_DIR}"
bench_dir="$build_dir/bench"
if [ ! -d "$bench_dir" ]; then
  echo "No benchmarks in $bench_dir (is Google Benchmark installed?)" >&2
  exit 1
fi

found=0
for program in "$bench_dir"/*_bench; do
  [ -x "$program" ] || continue
  found=1
  echo "== $(basename "$program")"
  "$program"
done
if [ "$found" -eq 0 ]; then
  echo "No benchmark programs in $bench_dir" >&2
  exit 1
fi
