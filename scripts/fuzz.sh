#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer),
# replays every corpus file through its target, then fuzzes each target and prints
# executions, coverage and findings. Exits non-zero when any input fails.
#
#   scripts/fuzz.sh [--time SECONDS] [--jobs N] [--runs N] [--fast] [--merge] [TARGET...]
#
#   --time    fuzzing time per target (default 60; long runs: hours)
#   --jobs    fuzzing processes per target (default 1; long runs: the machine's cores)
#   --runs    stop each process after N executions (within --time)
#   --fast    UndefinedBehaviorSanitizer only (no AddressSanitizer): about 1.5 times the
#             executions, for long runs; in build-fuzz-fast
#   --merge   afterwards, add the inputs that reach new coverage, minimised, to fuzz/corpus
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
jobs=1
merge=0
runs=-1
sanitizers=address,undefined
build=build-fuzz
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --merge) merge=1; shift ;;
    --runs) runs="$2"; shift 2 ;;
    --fast) sanitizers=undefined; build=build-fuzz-fast; shift ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(model_lines syntax_lines evaluation_paths mat_reader number_text)

bash scripts/setup.sh
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_FUZZ=ON \
  -DKV_FUZZ_SANITIZERS="$sanitizers" > /dev/null
cmake --build "$build"

failed=0
summary=$(printf '%-16s %8s %12s %10s %8s %9s' target seconds executions coverage corpus findings)
for target in "${targets[@]}"; do
  fuzzer="$build/fuzz/${target}_fuzzer"
  seeds="fuzz/corpus/$target"
  work="$build/work/$target"
  findings="$build/findings/$target"
  mkdir -p "$work" "$findings"
  options=(-dict=fuzz/kvmath.dict -timeout=25 -rss_limit_mb=2048 -artifact_prefix="$findings/" -print_final_stats=1)

  echo "== $target: replaying $(ls "$seeds" | wc -l) corpus files"
  if ! "$fuzzer" "${options[@]}" -runs=0 "$seeds" > "$build/$target-replay.log" 2>&1; then
    echo "   FAILED: see $build/$target-replay.log"; failed=1
  fi

  echo "== $target: fuzzing $seconds s with $jobs process(es)"
  pids=()
  for ((j = 0; j < jobs; j++)); do
    "$fuzzer" "${options[@]}" -max_total_time="$seconds" -runs="$runs" "$work" "$seeds" > "$build/$target-$j.log" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done

  executions=0
  coverage=0
  for ((j = 0; j < jobs; j++)); do
    log="$build/$target-$j.log"
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    c=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    executions=$((executions + ${n:-0}))
    [ "${c:-0}" -gt "$coverage" ] && coverage=$c
  done
  found=$(find "$findings" -type f | wc -l)
  [ "$found" -eq 0 ] || failed=1
  summary+=$'\n'$(printf '%-16s %8s %12s %10s %8s %9s' "$target" "$seconds" "$executions" "$coverage" \
    "$(ls "$work" | wc -l)" "$found")

  if [ "$merge" -eq 1 ]; then
    "$fuzzer" -merge=1 "$seeds" "$work" > "$build/$target-merge.log" 2>&1
  fi
done

echo
echo "$summary"
echo "(coverage: edges reached; corpus: inputs kept in $build/work)"
if [ "$failed" -ne 0 ]; then
  echo "Findings (inputs that fail) are in $build/findings; logs in $build/*.log" >&2
  exit 1
fi
