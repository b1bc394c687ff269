#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking kvMath needs
# (fonts-dejavu-core: a fixed-pitch face, so the editor renders real glyphs offscreen too;
# libpng-dev: kvmath's pictures; help2man: the manual pages from --help; lintian:
# Debian's checks of the packages; xdotool: mouse events under the virtual X server;
# doxygen: the API reference;
# librsvg2-bin: the application's PNG icons, rendered from its SVG, and the window's SVG
# exports in its tests; python3-mpmath: the reference values of scripts/accuracy.py;
# libedit-dev: line editing and history of kvmath's interactive session, BSD-licensed
# where GNU readline's GPL would bind the MIT-licensed tool).
# qt6-base-dev brings Qt Print Support, which the window prints with.
# Packages already present are skipped; the package index is refreshed once, only when
# something is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev libmuparser-dev libmuparserx-dev
  clang libclang-rt-14-dev
  fonts-dejavu-core
  xvfb xauth libxcb1-dev xdotool
  desktop-file-utils appstream libxml2-utils shared-mime-info
  dpkg-dev file lintian
  libpng-dev help2man
  doxygen librsvg2-bin
  python3-mpmath
  libedit-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
