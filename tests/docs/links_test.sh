#!/usr/bin/env bash
# The README stays the user's manual and map: under 500 lines, the detail in
# the pages it links to. Every relative link and picture of the README and of
# the pages beside it names a file of the tree. Argument: the source dir.
set -euo pipefail
cd "$1"
status=0
lines=$(wc -l < README.md)
[ "$lines" -lt 500 ] || { echo "FAIL: README.md has $lines lines (fewer than 500: move detail to docs/)"; status=1; }
for page in README.md docs/*.md tests/README.md bench/README.md fuzz/README.md; do
  folder=$(dirname "$page")
  # ](target) of links and pictures, and <img src="target">, outside code
  while IFS= read -r target; do
    case $target in http://* | https://* | mailto:* | '#'*) continue ;; esac
    file=${target%%#*}
    [ -e "$folder/$file" ] || { echo "FAIL: $page links to $target, which is not there"; status=1; }
  done < <(awk '/^```/ { code = !code; next } !code' "$page" | sed -E 's/`[^`]*`//g' |
           grep -oE '\]\([^)]+\)|<img src="[^"]+"' | sed -E 's/^\]\(//; s/\)$//; s/^<img src="//; s/"$//')
done
[ $status = 0 ] && echo "ok: README.md has $lines lines; every relative link of the documentation resolves"
exit $status
