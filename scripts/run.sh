#!/usr/bin/env bash
# The main job: install what is needed, build, then evaluate and plot an example
# model with the kvmath tool (no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
./build/tools/kvmath eval --set C=12 examples/lissajous.txt
./build/tools/kvmath plot --set C_end=600 --set C_resol=1200 examples/lissajous.txt -o build/lissajous.png
echo "Plot written to build/lissajous.png"
