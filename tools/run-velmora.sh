#!/usr/bin/env bash
# Installs what the build needs, builds Velmora and runs it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build-release}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR" --target velmora
exec "$BUILD_DIR/bin/velmora" "$@"
