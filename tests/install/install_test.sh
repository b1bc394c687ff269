#!/usr/bin/env bash
# Installs the build into a scratch prefix and proves it usable: the layout,
# the installed kvmath, and a project of someone else's built against the
# CMake package and, by hand, against the pkg-config file.
# Arguments: build dir, consumer source dir, application id, whether the
# application and the editor are built (1 or 0 each).
set -euo pipefail
build=$1 consumer=$2 app_id=$3 with_app=$4 with_editor=$5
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
expect present include/kvMath/kvMath.h
expect present include/kvMath/evaluator/Evaluator.h
expect present lib/libkvMath.a
expect present lib/cmake/kvMath/kvMathConfig.cmake
expect present lib/pkgconfig/kvMath.pc
expect present share/man/man1/kvmath.1.gz
expect present share/bash-completion/completions/kvmath
expect present share/doc/kvmath/examples/lissajous.txt
expect present share/doc/kvmath/examples/lissajous.mat
expect absent share/doc/kvmath/examples/CMakeLists.txt
expect absent include/app
expect absent lib/libkvModel.a
expect absent lib/libkvGui.a
if [ "$with_app" = 1 ]; then
  expect present bin/kvMathEvaluatorDemo
  expect present "share/applications/$app_id.desktop"
  expect present "share/metainfo/$app_id.metainfo.xml"
  expect present "share/icons/hicolor/scalable/apps/$app_id.svg"
  expect present share/mime/packages/kvmath-model.xml
fi
if [ "$with_editor" = 1 ]; then
  expect present lib/libkvEditor.a
  expect present include/kvMath/editor
else
  expect absent include/kvMath/editor
fi
find "$prefix/include" -type f ! -name '*.h' | sed 's/^/FAIL: not a header: /' | grep . && status=1

# The installed tool, away from the build tree.
(cd "$scratch" && "$prefix/bin/kvmath" eval --set C=12 "$prefix/share/doc/kvmath/examples/lissajous.txt") \
  > "$scratch/eval.txt"
grep -q '^X = ' "$scratch/eval.txt" || { echo "FAIL: installed kvmath printed:"; cat "$scratch/eval.txt"; status=1; }
# It runs where there is no display server: no window-system or GUI library.
if ldd "$prefix/bin/kvmath" | grep -Ei 'libX|libxcb|libEGL|libGL|libQt|fontconfig|dbus'; then
  echo "FAIL: the installed kvmath links the libraries above"; status=1
fi
zgrep -q '^\.SH' "$prefix/share/man/man1/kvmath.1.gz" && zgrep -q 'Exit status' "$prefix/share/man/man1/kvmath.1.gz" \
  || { echo "FAIL: the manual page lacks its sections"; status=1; }

expected='Y = (4,2)'
cmake -S "$consumer" -B "$scratch/consumer" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
  > "$scratch/configure.log" || { cat "$scratch/configure.log"; exit 1; }
cmake --build "$scratch/consumer" > "$scratch/build.log" || { cat "$scratch/build.log"; exit 1; }
got=$("$scratch/consumer/consumer")
[ "$got" = "$expected" ] && echo "ok: CMake consumer: $got" || { echo "FAIL: CMake consumer printed '$got'"; status=1; }
if [ "$with_editor" = 1 ]; then
  got=$(QT_QPA_PLATFORM=offscreen "$scratch/consumer/editor_consumer" 2>/dev/null) || true
  [ "$got" = 'a = 6' ] && echo "ok: editor consumer: $got" || { echo "FAIL: editor consumer printed '$got'"; status=1; }
fi

# shellcheck disable=SC2046 # the flags are words
g++ -std=c++20 "$consumer/main.cpp" -o "$scratch/pc-consumer" \
  $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs kvMath)
got=$("$scratch/pc-consumer")
[ "$got" = "$expected" ] && echo "ok: pkg-config consumer: $got" || { echo "FAIL: pkg-config consumer printed '$got'"; status=1; }
exit $status
