#!/usr/bin/env bash
# The README's first program is examples/quick_start.cpp, its opening comment
# aside, and what the README says it prints is what the example's test
# expects. Argument: the source dir.
set -euo pipefail
cd "$1"
status=0
section() { awk '/^## / { on = $0 == "## Using the engine" } on' README.md; }
shown=$(section | awk '/^```cpp$/ { code = 1; next } code && /^```$/ { exit } code')
[ "$shown" = "$(grep -v '^//' examples/quick_start.cpp)" ] || {
  echo "FAIL: the README's first program is not examples/quick_start.cpp:"
  diff <(echo "$shown") <(grep -v '^//' examples/quick_start.cpp) || true
  status=1
}
printed=$(section | awk '/^prints$/ { out = 1; next } out && /^    / { print substr($0, 5); next } out && NF { exit }')
[ "$printed" = "$(cat tests/docs/expected/quick_start.txt)" ] || {
  echo "FAIL: the README says the first program prints:"; echo "$printed"; status=1
}
[ $status = 0 ] && echo "ok: the README shows examples/quick_start.cpp and what it prints"
exit $status
