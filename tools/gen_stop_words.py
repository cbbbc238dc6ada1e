#!/usr/bin/env python3
"""Writes resources/nlp/stop_words/<lang>.txt (one word a line, sorted) from spaCy's language
data for it, en, de, fr and es.

Run with a Python that has spaCy 3.7 installed: python3 tools/gen_stop_words.py
"""
import pathlib

import spacy

LANGUAGES = ["it", "en", "de", "fr", "es"]
OUT = pathlib.Path(__file__).resolve().parent.parent / "resources" / "nlp" / "stop_words"


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for lang in LANGUAGES:
        words = sorted(spacy.blank(lang).Defaults.stop_words)
        assert all(w and not any(c.isspace() for c in w) for w in words), lang
        (OUT / f"{lang}.txt").write_text("".join(w + "\n" for w in words), encoding="utf-8")
        print(f"{lang}: {len(words)} stop words")


if __name__ == "__main__":
    main()
