#!/usr/bin/env bash
# Every test: at the shipped optimisation level, then once more under
# AddressSanitizer and UndefinedBehaviorSanitizer in a build directory of their
# own; then the fuzz targets replay their corpora and fuzz for a minute each.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DKV_BENCHMARKS=ON
cmake --build build
ctest --test-dir build --output-on-failure -j"$(nproc)"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DBUILD_TESTING=ON -DKV_BENCHMARKS=OFF
cmake --build build-sanitize
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)"

# Every fuzzing corpus replayed through its target, then a minute of fuzzing each.
bash scripts/fuzz.sh --time 60
