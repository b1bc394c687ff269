#!/usr/bin/env bash
# Builds scratch shared-MIME databases as desktops have them and checks that the
# content alone decides: a kvMath model is recognised by its first bytes, under
# its .mat name or any other, and a MATLAB-style .mat file is never taken for
# one, whether or not a program that owns such files is installed.
# Arguments: our MIME package, our type, the other program's package, kvmath, the probe.
set -euo pipefail
ours=$1 type=$2 other=$3 kvmath=$4 probe=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

printf 'Y: Sin(C)\n' > "$scratch/model.txt"
"$kvmath" write "$scratch/model.mat" --model "$scratch/model.txt"
cp "$scratch/model.mat" "$scratch/model-renamed.bin"
# The header of a MATLAB level 5 file, padded to its 128 bytes.
printf 'MATLAB 5.0 MAT-file, Platform: GLNXA64, Created on: Wed Dec 16 00:00:00 2026' > "$scratch/other.mat"
head -c 128 /dev/zero >> "$scratch/other.mat"

status=0
check() {
  if [ "$2" = "$3" ]; then
    echo "ok: $1: $2"
  else
    echo "FAIL: $1: expected $3, got $2"
    status=1
  fi
}

# One database: the system's types, ours, and the packages given after them.
probe_with() {
  local name=$1
  shift
  local data="$scratch/$name"
  export XDG_DATA_DIRS="$data" XDG_DATA_HOME="$data/home"
  mkdir -p "$data/mime/packages" "$data/home"
  cp /usr/share/mime/packages/freedesktop.org.xml "$ours" "$@" "$data/mime/packages/"
  # The database's own compiler rejects what the format does not allow.
  if ! errors=$(update-mime-database "$data/mime" 2>&1) || [ -n "$errors" ]; then
    echo "update-mime-database: $errors"
    exit 1
  fi
  "$probe" "$scratch/model.mat" "$scratch/model-renamed.bin" "$scratch/other.mat"
}

mapfile -t got < <(probe_with plain)
check "model file" "${got[0]}" "$type"
check "model file under another name" "${got[1]}" "$type"
if [ "${got[2]}" = "$type" ]; then
  echo "FAIL: a MATLAB-style .mat file is taken for a model"
  status=1
else
  echo "ok: a MATLAB-style .mat file is not a model: ${got[2]}"
fi

# Where a program that owns such files is installed, they stay its own. (A
# desktop that decides by name first then calls a model that program's too:
# a model claims no name, so that no other .mat file is ever called a model.)
mapfile -t got < <(probe_with with-other "$other")
check "the other program's .mat file" "${got[2]}" application/x-matlab-data
exit $status
