#!/usr/bin/env python3
"""Runs presidio-analyzer's predefined recognizers over tests/fixtures/analyzer/predefined_corpus.tsv
and writes what each finds to tests/fixtures/analyzer/predefined_expected.json.

The recognizers are taken from the library's registry (so they carry its forced regex flags) and
called one by one without NLP artifacts: the file holds pattern and validation results before
context words. Needs: pip install presidio-analyzer==2.2.363 (no spaCy model is loaded).
"""
import importlib.metadata
import json
import logging
import os
import sys

from presidio_analyzer import RecognizerRegistry

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.path.join(ROOT, "tests", "fixtures", "analyzer")
NAMES = {
    "CreditCardRecognizer", "DateRecognizer", "EmailRecognizer", "UrlRecognizer", "IpRecognizer",
    "IbanRecognizer", "PhoneRecognizer", "UsSsnRecognizer", "UsLicenseRecognizer",
    "EsNifRecognizer", "EsNieRecognizer",
}


def main():
    logging.disable(logging.WARNING)
    languages = ["it", "en", "de", "fr", "es"]
    registry = RecognizerRegistry(supported_languages=languages)
    registry.load_predefined_recognizers(languages=languages)
    cases = []
    with open(os.path.join(FIXTURES, "predefined_corpus.tsv"), encoding="utf-8") as corpus:
        for number, line in enumerate(corpus, start=1):
            language, text = line.rstrip("\n").split("\t", 1)
            findings = []
            for recognizer in registry.recognizers:
                if recognizer.name not in NAMES or recognizer.supported_language != language:
                    continue
                for result in recognizer.analyze(text, recognizer.supported_entities, None):
                    findings.append([result.entity_type, result.start, result.end,
                                     round(result.score, 6)])
            findings.sort()
            cases.append({"line": number, "language": language, "findings": findings})
    version = importlib.metadata.version("presidio-analyzer")
    with open(os.path.join(FIXTURES, "predefined_expected.json"), "w", encoding="utf-8") as f:
        f.write('{"presidio_analyzer": "%s", "cases": [\n' % version)
        f.write(",\n".join(json.dumps(case, ensure_ascii=False) for case in cases))
        f.write("\n]}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
