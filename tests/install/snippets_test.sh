#!/usr/bin/env bash
# Every C++ snippet of the README and of docs/*.md compiles and links against
# the installed kvMath, as a reader would build it: the build is installed into
# a scratch prefix and each snippet, completed into a program as snippets.py
# describes, is built through the CMake package. A compiler message names the
# document's own line.
# Arguments: source dir, build dir.
set -euo pipefail
source=$1 build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/prefix" > "$scratch/install.log"
python3 "$(dirname "$0")/snippets.py" "$source" "$scratch/snippets" > "$scratch/found.txt"
count=$(wc -l < "$scratch/found.txt")
[ "$count" -gt 0 ] || { echo "FAIL: no C++ snippet found"; exit 1; }
cmake -S "$scratch/snippets" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$scratch/prefix" > "$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log"; exit 1; }
# Every snippet, also past one that fails.
if ! cmake --build "$scratch/build" -- -k 0 > "$scratch/build.log" 2>&1; then
  grep -E 'error|FAILED' "$scratch/build.log"
  echo "FAIL: snippets above do not compile"
  exit 1
fi
sed 's/^/ok: compiles: /' "$scratch/found.txt"
