#!/usr/bin/env bash
# Renders every screen of the program in the light and the dark theme:
#
#     tools/screenshots.sh OUT_DIR [--lang CODE] [SCREEN...]
#
# writes OUT_DIR/<screen>-light.png and OUT_DIR/<screen>-dark.png, and for the main window, the
# preferences and the setup wizard also <screen>-1280x720-<theme>.png (a 1280 x 720 screen) and
# <screen>-scale2-<theme>.png (scale factor 2). Builds into build/ (or $VELMORA_BUILD_DIR)
# first. Runs on Qt's offscreen platform; with QT_QPA_PLATFORM=xcb and no display it runs under
# xvfb-run, without the small-screen variants.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 OUT_DIR [--lang CODE] [SCREEN...]" >&2
  exit 2
fi

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMORA_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
fi
cmake --build "$build" -j3 --target velmora_screenshots velmora_data velmora_fonts

mkdir -p "$1"
program="$build/bin/velmora_screenshots"
if [ "${QT_QPA_PLATFORM:-offscreen}" = "xcb" ] && [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1200x24" "$program" "$@"
fi
if [ "${QT_QPA_PLATFORM:-offscreen}" != "offscreen" ]; then
  exec "$program" "$@"
fi
export QT_QPA_PLATFORM=offscreen
"$program" "$@"
"$program" "$@" --variant 1280x720
"$program" "$@" --variant scale2
