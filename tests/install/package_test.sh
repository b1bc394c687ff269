#!/usr/bin/env bash
# Builds the Debian packages as a distribution would (the prefix /usr, so
# multiarch library folders, dpkg-buildflags' hardening flags and the API
# reference) with CPack, checks their fields, contents, dependencies and
# lintian's verdict, unpacks the program packages into a scratch root and runs
# the kvmath found there.
# Arguments: source dir, build dir (the tests' one), application id, whether
# the application is built (1 or 0), the C++ examples' names (a CMake list).
set -euo pipefail
# Under pipefail a reader that stops early (grep -q, head) fails its writer with
# SIGPIPE at random: the pipes here read their input whole.
source=$1 build=$2 app_id=$3 with_app=$4 cpp_examples=${5//;/ }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
packaging=$build/packaging
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# CMake reads no CPPFLAGS: the preprocessor's flags (_FORTIFY_SOURCE) go with the compiler's.
CXXFLAGS="$CPPFLAGS $CXXFLAGS" cmake -S "$source" -B "$packaging" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr -DKV_API_DOCS=ON -DKV_QT="$([ "$with_app" = 1 ] && echo ON || echo OFF)" \
  > "$scratch/configure.log" \
  || { cat "$scratch/configure.log"; exit 1; }
cmake --build "$packaging" > "$scratch/build.log" || { cat "$scratch/build.log"; exit 1; }
cpack --config "$packaging/CPackConfig.cmake" -B "$scratch/out" > "$scratch/cpack.log" \
  || { cat "$scratch/cpack.log"; exit 1; }
tool=$(ls "$scratch"/out/kvmath-cli_*.deb)
engine=$(ls "$scratch"/out/libkvmath0_*.deb)
library=$(ls "$scratch"/out/libkvmath-dev_*.deb)
examples=$(ls "$scratch"/out/kvmath-examples_*_all.deb)
reference=$(ls "$scratch"/out/libkvmath-doc_*_all.deb)

status=0
fail() { echo "FAIL: $*"; status=1; }
paths() { # DEB: its paths, a link's own (not its target)
  dpkg-deb --contents "$1" | awk '{ print ($(NF-1) == "->") ? $(NF-2) : $NF }'
}
contains() { # DEB PATH
  paths "$1" | grep -x "./$2" > /dev/null || fail "$(basename "$1") lacks /$2"
}
lacks() { # DEB PATTERN
  if paths "$1" | grep "$2" > /dev/null; then fail "$(basename "$1") holds $2"; fi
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
  for size in 16 24 32 48 64 128 256; do
    contains "$program" "usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  done
fi
contains "$engine" "usr/lib/$multiarch/libkvmath.so.0"
lacks "$engine" '^./usr/include'
contains "$library" usr/include/kvMath/kvMath.h
contains "$library" "usr/lib/$multiarch/libkvmath.a"
contains "$library" "usr/lib/$multiarch/libkvmath.so"
contains "$library" "usr/lib/$multiarch/cmake/kvMath/kvMathConfig.cmake"
contains "$library" "usr/lib/$multiarch/pkgconfig/kvmath.pc"
for example in $cpp_examples; do
  contains "$library" "usr/share/doc/libkvmath-dev/examples/$example.cpp"
done
# pkg-config's paths are plain: the system's own, which it leaves out.
pc=$(dpkg-deb --fsys-tarfile "$library" | tar -xO "./usr/lib/$multiarch/pkgconfig/kvmath.pc")
grep -qx 'prefix=/usr' <<< "$pc" || fail "kvmath.pc's prefix is not /usr: $(head -1 <<< "$pc")"
# The models where programs read them (not in the documentation folder,
# which may be left out), and shown from there.
contains "$examples" usr/share/kvmath/examples/lissajous.txt
contains "$examples" usr/share/kvmath/examples/lissajous.mat
[ "$(dpkg-deb --contents "$examples" | awk '$(NF-2) == "./usr/share/doc/kvmath-examples/examples" { print $NF }')" \
  = ../../kvmath/examples ] || fail "kvmath-examples' documentation folder does not link to the models"
lacks "$examples" '\.cpp$'
contains "$reference" usr/share/doc/libkvmath-doc/html/index.html
contains "$reference" usr/share/doc-base/libkvmath-doc
lacks "$tool" '\.cpp$'
lacks "$library" '^./usr/bin'
lacks "$library" 'libkvmath.so.0'
# The engine's development package works without Qt.
if grep -Ei 'qt' <<< "$(dpkg-deb --field "$library" Depends)"; then fail "libkvmath-dev depends on Qt"; fi
grep -q 'libkvmath0 (= ' <<< "$(dpkg-deb --field "$library" Depends)" || fail "libkvmath-dev does not depend on libkvmath0"
if [ "$with_app" = 1 ]; then
  editor=$(ls "$scratch"/out/libkvmath-editor0_*.deb)
  editor_dev=$(ls "$scratch"/out/libkvmath-editor-dev_*.deb)
  contains "$editor" "usr/lib/$multiarch/libkvmath-editor.so.0"
  contains "$editor_dev" usr/include/kvMath/editor/EquationMemo.h
  for package in libkvmath0 libqt6widgets6; do
    grep -q "$package" <<< "$(dpkg-deb --field "$editor" Depends)" || fail "libkvmath-editor0 does not depend on $package"
  done
  for package in libkvmath-editor0 libkvmath-dev qt6-base-dev; do
    grep -q "$package" <<< "$(dpkg-deb --field "$editor_dev" Depends)" \
      || fail "libkvmath-editor-dev does not depend on $package"
  done
fi

# Each package its own synopsis; Multi-Arch and Architecture as Debian has
# them for libraries ("same": every architecture's at once), programs and
# data whose interface is the same on every architecture ("foreign").
synopses=$(for deb in "$scratch"/out/*.deb; do dpkg-deb --field "$deb" Description | sed -n 1p; done)
[ "$(sort -u <<< "$synopses" | wc -l)" = "$(ls "$scratch"/out/*.deb | wc -l)" ] \
  || fail "packages share a synopsis: $synopses"
field() { # DEB FIELD EXPECTED
  [ "$(dpkg-deb --field "$1" "$2")" = "$3" ] || fail "$(basename "$1")'s $2 is '$(dpkg-deb --field "$1" "$2")', not '$3'"
}
field "$tool" Multi-Arch foreign
field "$engine" Multi-Arch same
field "$library" Multi-Arch same
field "$examples" Multi-Arch foreign
field "$examples" Architecture all
field "$reference" Multi-Arch foreign
field "$reference" Architecture all
if [ "$with_app" = 1 ]; then
  field "$editor" Multi-Arch same
  field "$editor_dev" Multi-Arch same
fi
# The shared libraries list their symbols.
for deb in "$engine" ${editor:+"$editor"}; do
  dpkg-deb --info "$deb" symbols | grep '^ _ZN2kv' > /dev/null || fail "$(basename "$deb") has no symbols file"
done

# Installed into a scratch root, the programs run with the system's libraries.
dpkg -x "$tool" "$scratch/root"
dpkg -x "$examples" "$scratch/root"
if [ "$with_app" = 1 ]; then dpkg -x "$program" "$scratch/root"; fi
root=$scratch/root
(cd "$scratch" && "$root/usr/bin/kvmath" eval --set C=12 "$root/usr/share/kvmath/examples/lissajous.txt") \
  > "$scratch/eval.txt" || fail "the installed kvmath failed"
expected=$("$packaging/tools/kvmath" eval --set C=12 "$root/usr/share/kvmath/examples/lissajous.txt")
if [ "$(cat "$scratch/eval.txt")" = "$expected" ]; then
  echo "ok: installed kvmath evaluates the example:"
  cat "$scratch/eval.txt"
else
  fail "the installed kvmath printed something else:"
  diff <(echo "$expected") "$scratch/eval.txt" || true
fi
# Debian's own checks: each package has its copyright and changelog, stripped
# and hardened binaries, compressed manual pages, libraries in multiarch
# folders, symbols files. No tag, the informational ones included, but those
# listed here: the findings that are no fault are overridden with their
# reasons in the packages (cmake/debian/*.lintian-overrides), and an override
# that no longer matches is a tag of its own.
allowed=(
  # Whether the compiler's immediate operands in kvmath's machine code happen
  # to spell "buil" changes with the code around them: the override is
  # unused in the builds where they do not.
  'I: kvmath-cli: unused-override spelling-error-in-binary buil build [usr/bin/kvmath] '
)
for deb in "$scratch"/out/*.deb; do
  contains "$deb" "usr/share/doc/$(dpkg-deb --field "$deb" Package)/copyright"
  findings=$(lintian --pedantic --display-info "$deb" 2>&1 | grep -E '^[EWIPX]: ' \
             | grep -vF -f <(printf '%s\n' "${allowed[@]}") || true)
  [ -z "$findings" ] && echo "ok: lintian --pedantic --display-info $(basename "$deb")" || fail "lintian: $findings"
done

if [ "$with_app" = 1 ]; then
  # The installed application starts, opens the example and draws it, as on a desktop without a display.
  (cd "$scratch" && "$root/usr/bin/kvMathEvaluatorDemo" --screenshot "$scratch/window.png" \
    "$root/usr/share/kvmath/examples/lissajous.mat") 2> "$scratch/app.log" || { cat "$scratch/app.log"; fail "the installed application failed"; }
  file "$scratch/window.png" | grep -q 'PNG image data' && echo "ok: the installed application drew the example" \
    || fail "the installed application wrote no picture"
fi
exit $status
