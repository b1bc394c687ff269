#!/usr/bin/env bash
# Builds the Debian packages with CPack, checks their contents and
# dependencies, unpacks the program packages into a scratch root and runs the
# kvmath found there on the example it ships.
# Arguments: build dir, application id, whether the application is built (1 or 0).
set -euo pipefail
build=$1 app_id=$2 with_app=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" > "$scratch/cpack.log" \
  || { cat "$scratch/cpack.log"; exit 1; }
tool=$(ls "$scratch"/out/kvmath-cli_*.deb)
library=$(ls "$scratch"/out/libkvmath-dev_*.deb)

status=0
fail() { echo "FAIL: $*"; status=1; }
contains() { # DEB PATH
  dpkg-deb --contents "$1" | awk '{print $NF}' | grep -qx "./$2" || fail "$(basename "$1") lacks /$2"
}
lacks() { # DEB PATTERN
  if dpkg-deb --contents "$1" | awk '{print $NF}' | grep -q "$2"; then fail "$(basename "$1") holds $2"; fi
}

# The tool's package needs no GUI library: it installs on a server without a display.
depends=$(dpkg-deb --field "$tool" Depends)
echo "kvmath-cli depends on: $depends"
for library_package in libc6 libpng16-16 libstdc++6; do
  grep -q "$library_package" <<< "$depends" || fail "kvmath-cli does not depend on $library_package"
done
if grep -Ei 'qt|libx|xcb|egl|libgl' <<< "$depends"; then fail "kvmath-cli depends on a GUI library"; fi
contains "$tool" usr/bin/kvmath
contains "$tool" usr/share/man/man1/kvmath.1.gz
contains "$tool" usr/share/bash-completion/completions/kvmath
contains "$tool" usr/share/doc/kvmath/examples/lissajous.txt
contains "$tool" usr/share/doc/kvmath/examples/lissajous.mat
lacks "$tool" '^./usr/include'
lacks "$tool" '\.a$'
if [ "$with_app" = 1 ]; then
  program=$(ls "$scratch"/out/kvmath_*.deb)
  depends=$(dpkg-deb --field "$program" Depends)
  echo "kvmath depends on: $depends"
  for package in kvmath-cli libc6 libqt6gui6 libstdc++6; do
    grep -q "$package" <<< "$depends" || fail "kvmath does not depend on $package"
  done
  lacks "$program" '^./usr/include'
  contains "$program" usr/bin/kvMathEvaluatorDemo
  contains "$program" usr/share/man/man1/kvMathEvaluatorDemo.1.gz
  contains "$program" "usr/share/applications/$app_id.desktop"
  contains "$program" "usr/share/metainfo/$app_id.metainfo.xml"
  contains "$program" "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  contains "$program" usr/share/mime/packages/kvmath-model.xml
fi
contains "$library" usr/include/kvMath/kvMath.h
contains "$library" usr/lib/libkvMath.a
contains "$library" usr/lib/cmake/kvMath/kvMathConfig.cmake
contains "$library" usr/lib/pkgconfig/kvMath.pc
lacks "$library" '^./usr/bin'

# Installed into a scratch root, the programs run with the system's libraries.
dpkg -x "$tool" "$scratch/root"
if [ "$with_app" = 1 ]; then dpkg -x "$program" "$scratch/root"; fi
root=$scratch/root
(cd "$scratch" && "$root/usr/bin/kvmath" eval --set C=12 "$root/usr/share/doc/kvmath/examples/lissajous.txt") \
  > "$scratch/eval.txt" || fail "the installed kvmath failed"
expected=$("$build/tools/kvmath" eval --set C=12 "$root/usr/share/doc/kvmath/examples/lissajous.txt")
if [ "$(cat "$scratch/eval.txt")" = "$expected" ]; then
  echo "ok: installed kvmath evaluates the example:"
  cat "$scratch/eval.txt"
else
  fail "the installed kvmath printed something else:"
  diff <(echo "$expected") "$scratch/eval.txt" || true
fi
# Debian's own checks: each package has its copyright and changelog, stripped
# binaries, compressed manual pages. Left: the pkg-config file outside the
# multiarch folder (the engine's install paths are still to move there).
for deb in "$scratch"/out/*.deb; do
  contains "$deb" "usr/share/doc/$(dpkg-deb --field "$deb" Package)/copyright"
  findings=$(lintian --pedantic "$deb" 2>&1 | grep -E '^[EW]: ' | grep -v 'pkg-config-unavailable-for-cross-compilation' || true)
  [ -z "$findings" ] && echo "ok: lintian --pedantic $(basename "$deb")" || fail "lintian: $findings"
done

if [ "$with_app" = 1 ]; then
  # The installed application starts, opens the example and draws it, as on a desktop without a display.
  (cd "$scratch" && "$root/usr/bin/kvMathEvaluatorDemo" --screenshot "$scratch/window.png" \
    "$root/usr/share/doc/kvmath/examples/lissajous.mat") 2> "$scratch/app.log" || { cat "$scratch/app.log"; fail "the installed application failed"; }
  file "$scratch/window.png" | grep -q 'PNG image data' && echo "ok: the installed application drew the example" \
    || fail "the installed application wrote no picture"
fi
exit $status
