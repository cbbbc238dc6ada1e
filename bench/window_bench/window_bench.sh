#!/usr/bin/env bash
# The anonymization of a 1 MB and a 5 MB typed text in the main window beside batch mode on the
# same files, in one run: Italian letters and records from tools/gen_detect_bench_texts.py (the
# 5 MB text is the first 5 MB of its 10 MB one), the tiny Italian test pipeline, a throw-away
# home folder. Batch mode is timed as a whole process, start-up included; the window from the
# press of the anonymize button to the result on screen, with the longest time its event loop
# stood still meanwhile.
#
#   bench/window_bench/window_bench.sh [BUILD_DIR]
#
# BUILD_DIR defaults to build-release (build it with
# `cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF &&
# cmake --build build-release --target velmora window_bench`).
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=$(realpath "${1:-build-release}")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
export XDG_CACHE_HOME="$WORK/cache" XDG_RUNTIME_DIR="$WORK/runtime" QT_QPA_PLATFORM=offscreen
unset LOCALAPPDATA
mkdir -p "$XDG_DATA_HOME/Velmora/Velmora/models" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cp -r tests/fixtures/nlp/pipelines/it_smlike "$XDG_DATA_HOME/Velmora/Velmora/models/it_core_news_lg"
python3 tools/gen_detect_bench_texts.py --out "$WORK/texts" >/dev/null
head -c 5000000 "$WORK/texts/it_10mb.txt" | sed '$d' >"$WORK/texts/it_5mb.txt"
TEXTS=("$WORK/texts/it_1mb.txt" "$WORK/texts/it_5mb.txt")

# Batch mode and the window in turn on each text, so that both see the same load of the machine.
for text in "${TEXTS[@]}"; do
  start=$(date +%s.%N)
  "$BUILD/bin/velmora" --batch --out "$WORK/out" --format txt "$text" 2>"$WORK/batch.log" || {
    echo "batch mode failed on $text:" >&2
    tail -5 "$WORK/batch.log" >&2
    exit 1
  }
  end=$(date +%s.%N)
  rm -rf "$WORK/out"
  awk -v name="$(basename "$text")" -v s="$start" -v e="$end" \
    'BEGIN { printf "batch   %-12s %8.2f s\n", name, e - s }'
  "$BUILD/bin/window_bench" "$text" 2> >(grep -v propagateSizeHints >&2)
done
