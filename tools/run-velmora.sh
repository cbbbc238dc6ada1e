#!/usr/bin/env bash
# Installs what the build needs, builds Velmora and runs it with the given arguments, for example
# the main job:  tools/run-velmora.sh --batch --out out --report out/report.json samples/lettera.*
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build-release}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR" --target velmora

# Batch mode needs an Italian NER model: without one, install the configured package first (the
# address the setup wizard uses), through the program's own installer and its archive checks.
for argument in "$@"; do
  if [ "$argument" = "--batch" ]; then
    models="${XDG_DATA_HOME:-$HOME/.local/share}/Velmora/Velmora/models"
    if ! compgen -G "$models/it_core_news_*" >/dev/null &&
       ! compgen -G "$BUILD_DIR/bin/models/it_core_news_*" >/dev/null; then
      "$BUILD_DIR/bin/velmora" --install-model || exit 1
    fi
    break
  fi
done
exec "$BUILD_DIR/bin/velmora" "$@"
