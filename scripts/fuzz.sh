#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer),
# replays every corpus file through its target, then fuzzes each target and prints
# executions, coverage and findings. Exits non-zero when any input fails.
#
#   scripts/fuzz.sh [--time SECONDS] [--jobs N] [--merge] [TARGET...]
#
#   --time    fuzzing time per target (default 60; long runs: hours)
#   --jobs    fuzzing processes per target (default 1; long runs: the machine's cores)
#   --merge   afterwards, add the inputs that reach new coverage, minimised, to fuzz/corpus
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
jobs=1
merge=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --merge) merge=1; shift ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(model_lines syntax_lines evaluation_paths mat_reader number_text)

bash scripts/setup.sh
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_FUZZ=ON > /dev/null
cmake --build build-fuzz

failed=0
summary=$(printf '%-16s %8s %12s %10s %8s %9s' target seconds executions coverage corpus findings)
for target in "${targets[@]}"; do
  fuzzer="build-fuzz/fuzz/${target}_fuzzer"
  seeds="fuzz/corpus/$target"
  work="build-fuzz/work/$target"
  findings="build-fuzz/findings/$target"
  mkdir -p "$work" "$findings"
  options=(-dict=fuzz/kvmath.dict -timeout=25 -rss_limit_mb=2048 -artifact_prefix="$findings/" -print_final_stats=1)

  echo "== $target: replaying $(ls "$seeds" | wc -l) corpus files"
  if ! "$fuzzer" "${options[@]}" -runs=0 "$seeds" > "build-fuzz/$target-replay.log" 2>&1; then
    echo "   FAILED: see build-fuzz/$target-replay.log"; failed=1
  fi

  echo "== $target: fuzzing $seconds s with $jobs process(es)"
  pids=()
  for ((j = 0; j < jobs; j++)); do
    "$fuzzer" "${options[@]}" -max_total_time="$seconds" "$work" "$seeds" > "build-fuzz/$target-$j.log" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done

  executions=0
  coverage=0
  for ((j = 0; j < jobs; j++)); do
    log="build-fuzz/$target-$j.log"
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
    "$fuzzer" -merge=1 "$seeds" "$work" > "build-fuzz/$target-merge.log" 2>&1
  fi
done

echo
echo "$summary"
echo "(coverage: edges reached; corpus: inputs kept in build-fuzz/work)"
if [ "$failed" -ne 0 ]; then
  echo "Findings (inputs that fail) are in build-fuzz/findings; logs in build-fuzz/*.log" >&2
  exit 1
fi
