#!/usr/bin/env python3
"""Runs presidio-analyzer over a text with a spaCy pipeline folder, as Velmora's analyzer runs:
the library's predefined recognizers plus the NER recognizer, threshold 0.5.

Writes the findings (JSON, sorted) or, with --bench, the time per 1,000 words.
Tokens that the pipeline leaves without a lemma (pipelines without a lemmatizer) get their
lower-cased text, as Velmora's NLP runtime gives them (an empty lemma matches no context word).

Needs: pip install presidio-analyzer==2.2.363 spacy==3.7.5.
Usage: tools/detect_oracle.py --pipeline DIR --text FILE [--language it] [--out FILE] [--bench]
       [--ner-only]
"""
import argparse
import json
import logging
import sys
import time

import spacy
from spacy.language import Language
from presidio_analyzer import AnalyzerEngine
from presidio_analyzer.nlp_engine import SpacyNlpEngine

ENTITIES = ["PERSON", "LOCATION", "ORGANIZATION", "DATE_TIME", "EMAIL_ADDRESS", "PHONE_NUMBER",
            "CREDIT_CARD", "URL", "IP_ADDRESS", "IBAN_CODE"]


@Language.component("lower_lemmas")
def lower_lemmas(doc):
    for token in doc:
        if not token.lemma_:
            token.lemma_ = token.lower_
    return doc


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pipeline", required=True)
    parser.add_argument("--text", required=True)
    parser.add_argument("--language", default="it")
    parser.add_argument("--out")
    parser.add_argument("--bench", action="store_true")
    parser.add_argument("--ner-only", action="store_true",
                        help="load only the tokenizer and ner, as Velmora's runtime runs them")
    args = parser.parse_args()
    logging.disable(logging.WARNING)

    nlp = spacy.load(args.pipeline)
    if args.ner_only:
        nlp = spacy.load(args.pipeline, exclude=[n for n in nlp.pipe_names if n != "ner"])
    nlp.add_pipe("lower_lemmas", last=True)
    engine = SpacyNlpEngine(models=[])
    engine.nlp = {args.language: nlp}
    analyzer = AnalyzerEngine(nlp_engine=engine, supported_languages=[args.language])
    with open(args.text, encoding="utf-8") as f:
        text = f.read()

    def run():
        return analyzer.analyze(text=text, language=args.language, entities=ENTITIES,
                                score_threshold=0.5)

    if args.bench:
        words = max(1, len(text.split()))
        runs, start = 0, time.perf_counter()
        while time.perf_counter() - start < 3.0:
            run()
            runs += 1
        elapsed = (time.perf_counter() - start) / runs
        print("# %d words; presidio-analyzer: %.2f ms per 1000 words" % (words, elapsed * 1e3 / words * 1000))
        return 0
    findings = sorted([r.entity_type, r.start, r.end, round(r.score, 6)] for r in run())
    out = json.dumps(findings, ensure_ascii=False).replace("], [", "],\n [") + "\n"
    if args.out:
        with open(args.out, "w", encoding="utf-8") as f:
            f.write(out)
    else:
        sys.stdout.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
