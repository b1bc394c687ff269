#!/usr/bin/env bash
# Renders the pictures the README shows, offscreen: the equation editor
# (docs/editor-coloured.png, docs/editor-error.png), the application's
# window with the example model plotted (docs/window.png), explored (pinned
# readouts over the axes and grid, a zoomed view: docs/explore-*.png) and with
# the counter scrubber playing it (docs/scrubber.png); the commands about
# curves (several curves, the parameters' sliders, the extremes, a plot carried
# on past a fault, smooth lines: docs/curves.png, docs/parameters.png,
# docs/extremes.png, docs/carry-on.png, docs/smooth-lines.png) and kvmath's plot
# past a fault (docs/kvmath-skip-faults.png); the gallery of the example models
# (docs/gallery.md, docs/gallery/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
cmake --build build --target editor_screenshots explore_screenshots window_screenshots curves_screenshots \
  kvMathEvaluatorDemo kvmath example_models
# Twice the pixels, so the pictures stay sharp on high-density screens. The
# windows keep their size and options in settings of their own here, never the
# user's.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 ./build/tests/editor/editor_screenshots docs
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 ./build/app/gui/kvMathEvaluatorDemo --screenshot docs/window.png \
  build/examples/lissajous.mat
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 ./build/tests/gui/explore_screenshots build/examples/lissajous.mat docs
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 ./build/tests/gui/window_screenshots build/examples/lissajous.mat docs
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 ./build/tests/gui/curves_screenshots build/examples docs
printf 'X: C/50-1\nY: Ln(C-50)/4-0.4\nRed: 255\nGreen: 128\n' |
  ./build/tools/kvmath plot - --set C_end=100 --set C_resol=101 --size 421x136 --skip-faults \
    -o docs/kvmath-skip-faults.png 2>/dev/null
cmake --build build --target gallery
echo "Pictures written to docs/"
