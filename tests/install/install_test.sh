#!/usr/bin/env bash
# Installs the build into a scratch prefix and proves it usable: the layout,
# the installed kvmath, and a project of someone else's built against the
# CMake package (shared and static engine, the editor widget) and, by hand,
# against the pkg-config file; an engine-only build sees no Qt at all.
# Arguments: build dir, consumer source dir, application id, whether the
# application and the editor are built (1 or 0 each), the C++ examples' names
# (a CMake list).
set -euo pipefail
# Under pipefail a reader that stops early (grep -q, head) fails its writer with
# SIGPIPE at random: the pipes here read their input whole.
build=$1 consumer=$2 app_id=$3 with_app=$4 with_editor=$5 cpp_examples=${6//;/ }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

cmake --install "$build" --prefix "$prefix" > "$scratch/install.log"

status=0
expect() { # present|absent PATH
  if [ "$1" = present ] && [ ! -e "$prefix/$2" ]; then echo "FAIL: $2 not installed"; status=1; fi
  if [ "$1" = absent ] && [ -e "$prefix/$2" ]; then echo "FAIL: $2 installed"; status=1; fi
  return 0
}
expect present bin/kvmath
expect present lib/libkvmath.a
expect present lib/libkvmath.so.0
expect present lib/libkvmath.so
expect present lib/cmake/kvMath/kvMathConfig.cmake
expect present lib/pkgconfig/kvmath.pc
expect present share/man/man1/kvmath.1.gz
expect present share/bash-completion/completions/kvmath
expect present share/kvmath/examples/lissajous.txt
expect present share/kvmath/examples/lissajous.mat
expect absent share/kvmath/examples/CMakeLists.txt
expect absent share/kvmath/examples/embed.cpp
[ "$(readlink -f "$prefix/share/doc/kvmath-examples/examples")" = "$(readlink -f "$prefix/share/kvmath/examples")" ] \
  || { echo "FAIL: share/doc/kvmath-examples/examples does not lead to share/kvmath/examples"; status=1; }
expect absent lib/libkvModel.a
expect absent lib/libkvGui.a
if [ "$with_app" = 1 ]; then
  expect present bin/kvMathEvaluatorDemo
  expect present "share/applications/$app_id.desktop"
  expect present "share/metainfo/$app_id.metainfo.xml"
  expect present "share/icons/hicolor/scalable/apps/$app_id.svg"
  expect present share/mime/packages/kvmath-model.xml
  # The PNG icons, each as large as the folder it is in says.
  for size in 16 24 32 48 64 128 256; do
    icon="share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    expect present "$icon"
    [ ! -e "$prefix/$icon" ] || file "$prefix/$icon" | grep -q "PNG image data, $size x $size," \
      || { echo "FAIL: $icon is not a $size by $size PNG"; status=1; }
  done
fi
for example in $cpp_examples; do
  expect present "share/doc/libkvmath-dev/examples/$example.cpp"
done
if [ "$with_editor" = 1 ]; then
  expect present lib/libkvmath-editor.a
  expect present lib/libkvmath-editor.so.0
fi
find "$prefix/include" -type f ! -name '*.h' | sed 's/^/FAIL: not a header: /' | grep . && status=1
# The public headers, and no other: what a host needs (the internal ones a
# public class holds say that they are internal).
public_headers="kvMath/Version.h kvMath/kvMath.h kvMath/component/Component.h kvMath/core/Complex.h
  kvMath/core/Exception.h kvMath/core/Export.h kvMath/core/Names.h kvMath/core/NumberText.h
  kvMath/core/RandomSeed.h kvMath/core/Strings.h kvMath/equation/CompiledForm.h kvMath/equation/Equation.h
  kvMath/equation/Hooks.h kvMath/equation/Instruction.h kvMath/equation/Reach.h kvMath/equation/Status.h
  kvMath/evaluator/Evaluator.h kvMath/evaluator/Expression.h kvMath/model/Rebuild.h kvMath/registry/NamedList.h kvMath/registry/Registries.h"
[ "$with_editor" = 0 ] || public_headers+=" kvMath/editor/ClassHighlighter.h kvMath/editor/EquationMemo.h"
installed=$(cd "$prefix/include" && find . -name '*.h' | sed 's|^\./||' | sort)
listed=$(tr -s ' \n' '\n' <<< "$public_headers" | grep . | sort)
[ "$installed" = "$listed" ] || { echo "FAIL: the installed headers differ from the public ones:"; diff <(echo "$listed") <(echo "$installed"); status=1; }

# The installed tool, away from the build tree.
(cd "$scratch" && "$prefix/bin/kvmath" eval --set C=12 "$prefix/share/kvmath/examples/lissajous.txt") \
  > "$scratch/eval.txt"
grep -q '^X = ' "$scratch/eval.txt" || { echo "FAIL: installed kvmath printed:"; cat "$scratch/eval.txt"; status=1; }
# It runs where there is no display server: no window-system or GUI library.
if ldd "$prefix/bin/kvmath" | grep -Ei 'libX|libxcb|libEGL|libGL|libQt|fontconfig|dbus'; then
  echo "FAIL: the installed kvmath links the libraries above"; status=1
fi
zgrep -q '^\.SH' "$prefix/share/man/man1/kvmath.1.gz" && zgrep -q 'Exit status' "$prefix/share/man/man1/kvmath.1.gz" \
  || { echo "FAIL: the manual page lacks its sections"; status=1; }

# The shared libraries export the namespace kv and nothing else.
for library in "$prefix"/lib/libkvmath.so.0 "$prefix"/lib/libkvmath-editor.so.0; do
  [ -e "$library" ] || continue
  others=$(nm -DC --defined-only "$library" | awk '{$1=""; $2=""; print}' | grep -v 'kv::' || true)
  [ -z "$others" ] || { echo "FAIL: $(basename "$library") exports more than kv::"; head -5 <<< "$others"; status=1; }
done

# ... and everything of the public classes: a member hidden by accident (a
# translation unit that met the class first in an internal header) is missing.
public='kv::(TkvMathEvaluator|TEquations?|TComponent|TConstants|TVariables|TFunctions|TOperators)::'
defined() { nm -C --defined-only "$@" 2>/dev/null | awk '$2 == "T" {$1=""; $2=""; print substr($0, 3)}' | grep -E "^$public" | sort -u; }
hidden=$(comm -23 <(defined "$prefix/lib/libkvmath.a") <(defined -D "$prefix/lib/libkvmath.so.0"))
[ -z "$hidden" ] || { echo "FAIL: libkvmath.so.0 hides public members:"; head -5 <<< "$hidden"; status=1; }

expected=$'Y = (4,2)\nq: Floating point division by zero'
consumer_build() { # NAME CMAKE-OPTIONS...
  local dir=$scratch/$1; shift
  cmake -S "$consumer" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" "$@" \
    > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
  cmake --build "$dir" > "$dir.build.log" 2>&1 || { cat "$dir.build.log"; exit 1; }
}
check_output() { # WHAT GOT
  [ "$2" = "$expected" ] && echo "ok: $1" || { echo "FAIL: $1 printed '$2'"; status=1; }
}

# The engine alone, where Qt cannot be found.
consumer_build engine -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON
check_output "CMake consumer, shared engine" "$("$scratch/engine/consumer")"
check_output "CMake consumer, static engine" "$("$scratch/engine/static_consumer")"
readelf -d "$scratch/engine/consumer" | grep 'NEEDED.*libkvmath\.so\.0' > /dev/null \
  || { echo "FAIL: the consumer does not load libkvmath.so.0"; status=1; }
if readelf -d "$scratch/engine/static_consumer" | grep 'libkvmath' > /dev/null; then
  echo "FAIL: the static consumer loads a kvmath library"; status=1
fi
if ldd "$scratch/engine/consumer" | grep 'libQt' > /dev/null; then echo "FAIL: the engine brings Qt"; status=1; fi
if [ "$with_editor" = 1 ]; then
  consumer_build editor -DWITH_EDITOR=ON
  got=$(QT_QPA_PLATFORM=offscreen "$scratch/editor/editor_consumer" 2>/dev/null) || true
  [ "$got" = 'a = 6' ] && echo "ok: editor consumer: $got" || { echo "FAIL: editor consumer printed '$got'"; status=1; }
fi

# pkg-config gives the prefix installed under, as a plain path.
flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs kvmath | sed 's/ *$//')
[ "$flags" = "-std=c++20 -I$prefix/include -L$prefix/lib -lkvmath" ] \
  || { echo "FAIL: pkg-config gives '$flags'"; status=1; }
# shellcheck disable=SC2086 # the flags are words
g++ "$consumer/main.cpp" -o "$scratch/pc-consumer" -Wl,-rpath,"$prefix/lib" $flags
check_output "pkg-config consumer" "$("$scratch/pc-consumer")"
exit $status
