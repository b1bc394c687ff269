#!/usr/bin/env bash
# Builds and runs the benchmark suite pinned to one core (the threaded plot on
# every core), several repetitions, on the CPU lscpu names,
# and prints the table of medians and ratios (Markdown).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BENCHMARKS=ON
cmake --build build --target engine_bench editor_bench build_bench plot_threads_bench library_bench_static \
  library_bench_shared
core=$(( $(nproc) - 1 ))
taskset -c "$core" ./build/bench/engine_bench --benchmark_repetitions=7 --benchmark_min_time=0.3 \
  --benchmark_report_aggregates_only=true --benchmark_format=json --benchmark_out=build/bench.json \
  --benchmark_out_format=json > /dev/null
# The engine's cases against the static archive and the shared library, in
# alternating rounds.
rm -f build/library_*.json
for round in 1 2 3 4 5; do
  for kind in static shared; do
    taskset -c "$core" "./build/bench/library_bench_$kind" --benchmark_min_time=0.3 --benchmark_format=json \
      --benchmark_out="build/library_${kind}_$round.json" --benchmark_out_format=json > /dev/null
  done
done
# The editor on Qt's offscreen platform.
QT_QPA_PLATFORM=offscreen taskset -c "$core" ./build/bench/editor_bench --benchmark_repetitions=7 \
  --benchmark_min_time=0.3 --benchmark_report_aggregates_only=true --benchmark_format=json \
  --benchmark_out=build/editor_bench.json --benchmark_out_format=json > /dev/null 2>&1
# Whole models built as the editor builds them, three shapes at three sizes.
taskset -c "$core" ./build/bench/build_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out=build/build_bench.json --benchmark_out_format=json > /dev/null
# The plot on 1, 2, 4, 8 threads and every core, not pinned: wall-clock and
# the whole process's CPU time.
./build/bench/plot_threads_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out=build/threads_bench.json --benchmark_out_format=json > /dev/null
python3 bench/ratios.py build/bench.json build/editor_bench.json build/build_bench.json build/threads_bench.json \
  build/library
