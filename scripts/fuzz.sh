#!/usr/bin/env bash
# `make fuzz`: builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS (default 120)
# over its checked-in corpus; new inputs land in build/fuzz/corpus/NAME. A crash stops the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-120}

bash scripts/install-deps.sh
bash scripts/install-deps.sh fuzz
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DFUZZ=ON -DVISTREL_BUILD_WINDOW=OFF \
  -DVISTREL_BUILD_TESTS=OFF -DVISTREL_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz --target settings_json_fuzzer frame_cutter_fuzzer

# fuzzer name, then its checked-in corpus
for pair in settings_json_fuzzer:fuzz/corpus frame_cutter_fuzzer:fuzz/corpus-frames; do
  name=${pair%%:*}
  seeds=${pair#*:}
  mkdir -p "build/fuzz/corpus/$name"
  echo "== $name for ${seconds} s"
  "build/fuzz/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 \
    "build/fuzz/corpus/$name" "$seeds"
done
