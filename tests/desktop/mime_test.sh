#!/usr/bin/env bash
# Builds a scratch shared-MIME database as a desktop has it (the system's
# types, another program that also uses .mat, and ours) and checks that the
# content decides: a kvMath model is recognised by its first bytes, under its
# .mat name or any other, and the other program's .mat file stays its own.
# Arguments: our MIME package, our type, the other program's package, kvmath, the probe.
set -euo pipefail
ours=$1 type=$2 other=$3 kvmath=$4 probe=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_DIRS="$scratch" XDG_DATA_HOME="$scratch/home"

mkdir -p "$scratch/mime/packages" "$scratch/home"
cp /usr/share/mime/packages/freedesktop.org.xml "$ours" "$other" "$scratch/mime/packages/"
# The database's own compiler rejects what the format does not allow.
if ! errors=$(update-mime-database "$scratch/mime" 2>&1) || [ -n "$errors" ]; then
  echo "update-mime-database: $errors"
  exit 1
fi

printf 'Y: Sin(C)\n' > "$scratch/model.txt"
"$kvmath" write "$scratch/model.mat" --model "$scratch/model.txt" --CounterEnd 99 --CounterResolution 100
cp "$scratch/model.mat" "$scratch/model-renamed.bin"
# The header of a MATLAB level 5 file, padded to its 128 bytes.
printf 'MATLAB 5.0 MAT-file, Platform: GLNXA64, Created on: Wed Dec 16 00:00:00 2026' > "$scratch/other.mat"
head -c 128 /dev/zero >> "$scratch/other.mat"

mapfile -t got < <("$probe" "$scratch/model.mat" "$scratch/model-renamed.bin" "$scratch/other.mat")
status=0
check() {
  if [ "$2" = "$3" ]; then
    echo "ok: $1: $2"
  else
    echo "FAIL: $1: expected $3, got $2"
    status=1
  fi
}
check "model file" "${got[0]}" "$type"
check "model file under another name" "${got[1]}" "$type"
check "the other program's .mat file" "${got[2]}" application/x-matlab-data
exit $status
