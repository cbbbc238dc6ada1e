#!/usr/bin/env bash
# Renders the application icon (resources/icon.png, resources/icon.ico) and the splash
# background (resources/logo.png) from our drawings in tools/artwork. Run after editing them
# and commit the results.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMORA_BUILD_DIR:-$root/build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
fi
cmake --build "$build" -j3 --target velmora_render_icons
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" \
  "$build/bin/velmora_render_icons" "$root/tools/artwork" "$root/resources"
