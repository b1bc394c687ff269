#!/usr/bin/env bash
# The main job: install what is needed, build, evaluate and plot the example
# model with the kvmath tool, then open the application on it. Without a
# display the application renders its window offscreen into a picture instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
# Only what runs here: the tests and benchmarks wait for scripts/test.sh.
cmake --build build --target kvmath kvMathEvaluatorDemo example_models
model=build/examples/lissajous.mat
app=./build/app/gui/kvMathEvaluatorDemo

./build/tools/kvmath eval --set C=12 "$model"
./build/tools/kvmath plot "$model" -o build/lissajous.png
echo "Plot written to build/lissajous.png"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Opening the application on $model"
  exec "$app" "$model"
fi
echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): the window is drawn offscreen instead."
"$app" --screenshot build/window.png "$model"
echo "Window with the example plotted written to build/window.png"
echo "On a desktop, start the application with:  $app $model"
echo "(or without a model file: it opens Default.mat from the current folder when there is one)"
