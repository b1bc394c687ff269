#!/usr/bin/env bash
# Renders the equation editor offscreen into the pictures the README shows
# (docs/editor-coloured.png, docs/editor-error.png).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target editor_screenshots
# Twice the pixels, so the pictures stay sharp on high-density screens.
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 ./build/tests/editor/editor_screenshots docs
echo "Pictures written to docs/"
