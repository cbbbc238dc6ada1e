#!/usr/bin/env python3
"""spaCy's side of the NER benchmark; measures what bench/nlp_bench measures, the same way.

  tools/spacy_bench.py --pipeline DIR --text FILE [--repeat N] [--full] [--json]

Loads the pipeline folder with spacy.load (timed), keeps only the tokenizer and "ner" (or, with
--full, every enabled component, as bench/nlp_bench runs by default), and runs it on every
non-empty line of FILE, one doc per line, N times, on a single thread. Each doc goes through
the tokenizer and the enabled components one by one, as Language.__call__ runs them, timing each
step. With --json it prints one JSON object per input line with its entities (start, end, label;
code points), and finally one object with load_seconds, words, words_per_second, peak_memory_mb
and components (name and seconds of each step).
"""

import argparse
import json
import os
import resource
import time
import warnings

# One thread, as the C++ runtime uses.
for variable in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ[variable] = "1"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pipeline", required=True)
    parser.add_argument("--text", required=True)
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--json", action="store_true")
    parser.add_argument("--full", action="store_true", help="run every enabled component")
    args = parser.parse_args()

    import spacy

    with open(args.text, encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f if line.strip()]

    start = time.perf_counter()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # version warnings for pipelines of a newer spaCy
        nlp = spacy.load(args.pipeline)
    if not args.full:
        nlp.select_pipes(enable=["ner"])
    nlp.max_length = 10_000_000  # long single-line texts are measured too
    load_seconds = time.perf_counter() - start

    words = 0
    results = []
    steps = {"tokenizer": 0.0, **{name: 0.0 for name in nlp.pipe_names}}
    clock = time.perf_counter
    start = clock()
    for round_ in range(args.repeat):
        for line in lines:
            began = clock()
            doc = nlp.make_doc(line)
            steps["tokenizer"] += clock() - began
            for name, proc in nlp.pipeline:
                began = clock()
                doc = proc(doc)
                steps[name] += clock() - began
            words += len(doc)
            if round_ == 0:
                results.append(doc)
    seconds = time.perf_counter() - start

    summary = {
        "load_seconds": round(load_seconds, 4),
        "words": words,
        "words_per_second": round(words / seconds) if seconds > 0 else None,
        "peak_memory_mb": round(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024, 1),
        "components": [{"name": name, "seconds": round(value, 4)} for name, value in steps.items()],
    }
    if args.json:
        for doc in results:
            ents = [{"start": e.start_char, "end": e.end_char, "label": e.label_} for e in doc.ents]
            print(json.dumps({"entities": ents}, ensure_ascii=False))
        print(json.dumps(summary))
    else:
        print(f"load {summary['load_seconds']} s, {summary['words_per_second']} words/s, "
              f"peak memory {summary['peak_memory_mb']} MB")
        for name, value in steps.items():
            print(f"  {name:16} {value:9.3f} s  {100 * value / seconds if seconds else 0:5.1f} %")


if __name__ == "__main__":
    main()
