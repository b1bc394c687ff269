#!/usr/bin/env bash
# The kvMathEvaluatorDemo executable as a desktop, a file manager or a script
# starts it: with a model file, with none (Default.mat in the current folder),
# with a missing one, and with too many; each time drawing its window offscreen.
# Arguments: the executable, the example model file.
set -euo pipefail
app=$1 model=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$scratch/settings # the recent files go there, not to the user's
status=0
fail() { echo "FAIL: $*"; status=1; }
png() { file "$1" | grep -q 'PNG image data'; }

"$app" --screenshot "$scratch/named.png" "$model" 2> "$scratch/named.log" || fail "a model file: exit $?"
png "$scratch/named.png" || fail "a model file: no picture"
# The model opened is a recent file, kept in the settings under the program's own names.
grep -q '^RecentFiles=' "$scratch/settings/kvMath/kvMathEvaluatorDemo.conf" 2>/dev/null \
  || fail "the settings are not in kvMath/kvMathEvaluatorDemo.conf: $(cd "$scratch/settings" && find . -type f)"

# Without a model, Default.mat in the current folder.
cp "$model" "$scratch/Default.mat"
(cd "$scratch" && "$app" --screenshot default.png) 2> "$scratch/default.log" || fail "Default.mat: exit $?"
png "$scratch/default.png" || fail "Default.mat: no picture"
[ "$(stat -c %s "$scratch/default.png")" -gt 1000 ] || fail "Default.mat: an empty picture"

# A missing file is reported, and the window still drawn.
code=0
"$app" --screenshot "$scratch/missing.png" "$scratch/none.mat" 2> "$scratch/missing.log" || code=$?
[ "$code" = 1 ] || fail "a missing model: exit $code, not 1"
grep -qx "Cannot open file $scratch/none.mat." "$scratch/missing.log" || fail "a missing model: $(cat "$scratch/missing.log")"
png "$scratch/missing.png" || fail "a missing model: no picture"

code=0
"$app" --screenshot "$scratch/two.png" "$model" "$model" 2> "$scratch/two.log" || code=$?
[ "$code" = 2 ] || fail "two models: exit $code, not 2"

"$app" --version | grep -q '^kvMathEvaluatorDemo [0-9]' || fail "--version"
# Help and version are text: no display, no platform plugin needed.
nodisplay() { env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$app" "$@"; }
nodisplay --version | grep -q '^kvMathEvaluatorDemo [0-9]' || fail "--version without a display"
nodisplay --help | grep -q -- '--screenshot <file>' || fail "--help without a display"
[ $status = 0 ] && echo "ok: started with a model, with Default.mat, with a missing model and with two"
exit $status
