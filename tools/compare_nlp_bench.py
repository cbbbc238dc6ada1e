#!/usr/bin/env python3
"""Runs bench/nlp_bench and tools/spacy_bench.py on the same pipelines and texts, one after the
other on this machine, checks that the entities are identical line by line, and prints
Markdown tables of the figures and of the seconds spent in each step. Both run the tokenizer and
"ner" only, or with --full every enabled component.

  tools/compare_nlp_bench.py --bench build-release/bin/nlp_bench --repeat 300 [--full] \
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
    parser.add_argument("--full", action="store_true", help="every enabled component")
    parser.add_argument("runs", nargs="+", metavar="PIPELINE_DIR:TEXT_FILE")
    args = parser.parse_args()

    print("| pipeline | words | load s (ours / spaCy) | words/s (ours / spaCy) | "
          "peak MB (ours / spaCy) | entities |")
    print("|---|---|---|---|---|---|")
    all_identical = True
    steps = []
    for spec in args.runs:
        pipeline, text = spec.rsplit(":", 1)
        common = ["--pipeline", pipeline, "--text", text, "--repeat", str(args.repeat), "--json"]
        ours, ours_summary = run([args.bench] + common + ([] if args.full else ["--ner-only"]))
        spacy, spacy_summary = run([sys.executable, str(TOOLS / "spacy_bench.py")] + common +
                                   (["--full"] if args.full else []))
        spacy_seconds = {c["name"]: c["seconds"] for c in spacy_summary["components"]}
        steps += [(pathlib.Path(pipeline).name, c["name"], c["seconds"],
                   spacy_seconds.get(c["name"])) for c in ours_summary["components"]]
        identical = ours == spacy
        all_identical &= identical
        print(f"| {pathlib.Path(pipeline).name} | {ours_summary['words']} | "
              f"{ours_summary['load_seconds']} / {spacy_summary['load_seconds']} | "
              f"{ours_summary['words_per_second']} / {spacy_summary['words_per_second']} | "
              f"{ours_summary['peak_memory_mb']} / {spacy_summary['peak_memory_mb']} | "
              f"{'identical' if identical else 'DIFFERENT'} ({sum(len(d['entities']) for d in ours)}) |")
    print()
    print("| pipeline | step | seconds (ours / spaCy) | ratio |")
    print("|---|---|---|---|")
    for pipeline, name, ours_s, spacy_s in steps:
        ratio = f"{spacy_s / ours_s:.1f}×" if spacy_s and ours_s else "–"
        print(f"| {pipeline} | {name} | {ours_s} / {spacy_s} | {ratio} |")
    return 0 if all_identical else 1


if __name__ == "__main__":
    sys.exit(main())
