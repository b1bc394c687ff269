#!/usr/bin/env bash
# Every example plots through kvmath (or fails with the error it states), and
# docs/gallery.md is the page the examples give: written again into a folder of
# the test's own, it must equal the committed one, and every picture it shows
# must be in docs/gallery/ (none other). Arguments: source dir, then the
# gallery's command and examples (KV_GALLERY_COMMAND, KV_GALLERY).
set -euo pipefail
source=$1; shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$@" --out "$scratch" 2> "$scratch/problems.txt" || { cat "$scratch/problems.txt"; exit 1; }
echo "ok: every example plots as it says"
# The settings as the window's fields show them, not the files' every digit.
if grep '^C from' "$scratch/gallery.md" | tr -d . | grep -E '[1-9][0-9]{15}'; then
  echo "FAIL: a setting above shows more than 15 significant digits"; exit 1
fi
diff -u "$source/docs/gallery.md" "$scratch/gallery.md" \
  || { echo "FAIL: docs/gallery.md is not the examples' page: cmake --build build --target gallery"; exit 1; }
diff <(ls "$scratch/gallery") <(ls "$source/docs/gallery") \
  || { echo "FAIL: docs/gallery/ does not hold the pictures the page shows: cmake --build build --target gallery"; exit 1; }
echo "ok: docs/gallery.md shows every example"
