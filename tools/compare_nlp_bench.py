#!/usr/bin/env python3
"""Runs bench/nlp_bench and tools/spacy_bench.py on the same pipelines and texts, one after the
other on this machine, checks that the entities are identical line by line, and prints a
Markdown table of the figures.

  tools/compare_nlp_bench.py --bench build-release/bin/nlp_bench --repeat 300 \
      PIPELINE_DIR:TEXT_FILE [PIPELINE_DIR:TEXT_FILE ...]

Needs spaCy 3.7 in this Python. Build nlp_bench in Release for meaningful figures.
"""
import argparse
import json
import pathlib
import subprocess
import sys

TOOLS = pathlib.Path(__file__).resolve().parent


def run(command):
    lines = subprocess.run(command, check=True, capture_output=True, text=True).stdout.splitlines()
    return [json.loads(line) for line in lines[:-1]], json.loads(lines[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", required=True, help="path of the nlp_bench executable")
    parser.add_argument("--repeat", type=int, default=100)
    parser.add_argument("runs", nargs="+", metavar="PIPELINE_DIR:TEXT_FILE")
    args = parser.parse_args()

    print("| pipeline | words | load s (ours / spaCy) | words/s (ours / spaCy) | "
          "peak MB (ours / spaCy) | entities |")
    print("|---|---|---|---|---|---|")
    all_identical = True
    for spec in args.runs:
        pipeline, text = spec.rsplit(":", 1)
        common = ["--pipeline", pipeline, "--text", text, "--repeat", str(args.repeat), "--json"]
        ours, ours_summary = run([args.bench] + common)
        spacy, spacy_summary = run([sys.executable, str(TOOLS / "spacy_bench.py")] + common)
        identical = ours == spacy
        all_identical &= identical
        print(f"| {pathlib.Path(pipeline).name} | {ours_summary['words']} | "
              f"{ours_summary['load_seconds']} / {spacy_summary['load_seconds']} | "
              f"{ours_summary['words_per_second']} / {spacy_summary['words_per_second']} | "
              f"{ours_summary['peak_memory_mb']} / {spacy_summary['peak_memory_mb']} | "
              f"{'identical' if identical else 'DIFFERENT'} ({sum(len(d['entities']) for d in ours)}) |")
    return 0 if all_identical else 1


if __name__ == "__main__":
    sys.exit(main())
