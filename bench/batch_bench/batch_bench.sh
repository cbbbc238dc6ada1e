#!/usr/bin/env bash
# Pages per second of batch mode: a 50-page text PDF and a 50-page DOCX of the sample letter, each
# anonymized by `velmora --batch` (PDF to PDF, DOCX to DOCX, and each to text), with the tiny
# Italian test pipeline in a throw-away home folder, so the user's settings are not touched.
#
#   bench/batch_bench/batch_bench.sh [PAGES] [VELMORA]
#
# PAGES defaults to 50; VELMORA to build-release/bin/velmora (build it with
# `cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF &&
# cmake --build build-release --target velmora`). The documents come from
# tools/make_sample_documents.py, which needs python-docx (/usr/bin/python3 with python3-docx).
set -euo pipefail
cd "$(dirname "$0")/../.."
PAGES=${1:-50}
VELMORA=$(realpath "${2:-build-release/bin/velmora}")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
export XDG_CACHE_HOME="$WORK/cache" XDG_RUNTIME_DIR="$WORK/runtime"
unset LOCALAPPDATA
mkdir -p "$XDG_DATA_HOME/Velmora/Velmora/models" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cp -r tests/fixtures/nlp/pipelines/it_smlike "$XDG_DATA_HOME/Velmora/Velmora/models/it_core_news_lg"
/usr/bin/python3 tools/make_sample_documents.py --pages "$PAGES" --out "$WORK/in"

run() {  # label, format, input
  local start end status
  start=$(date +%s.%N)
  status=0
  "$VELMORA" --batch --out "$WORK/out-$1" --format "$2" --report "$WORK/$1.json" "$3" \
    2>"$WORK/$1.log" || status=$?
  end=$(date +%s.%N)
  if [ "$status" -ne 0 ]; then
    echo "$1: velmora ended with status $status:" >&2
    tail -5 "$WORK/$1.log" >&2
    exit 1
  fi
  awk -v label="$1" -v pages="$PAGES" -v s="$start" -v e="$end" \
    'BEGIN { printf "%-10s %3d pages  %7.2f s  %7.2f pages/s\n", label, pages, e - s, pages / (e - s) }'
}

run pdf-pdf auto "$WORK/in/lettere_$PAGES.pdf"
run pdf-txt txt "$WORK/in/lettere_$PAGES.pdf"
run docx-docx auto "$WORK/in/lettere_$PAGES.docx"
run docx-txt txt "$WORK/in/lettere_$PAGES.docx"
