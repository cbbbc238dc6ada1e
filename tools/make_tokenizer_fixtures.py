#!/usr/bin/env python3
"""Expected tokenizer output from spaCy, for the C++ tokenizer tests.

Writes into tests/fixtures/nlp/tokenizers/:
- <lang>.json for it, en, de, fr, es: a generated stress text (every special case of the
  language, affix and infix characters, URLs, e-mail addresses, numbers, emoji and white-space
  runs, often glued together) and spaCy's tokens for it, using the tokenizer file of the tiny
  pipeline tests/fixtures/nlp/pipelines/<lang>_smlike.
- edge/tokenizer and edge.json: a small hand-made rule set that reaches every branch of the
  algorithm, with texts and spaCy's tokens.

Run with a Python that has spaCy 3.7 installed: python3 tools/make_tokenizer_fixtures.py
"""
import json
import pathlib
import random
import re

import spacy
from spacy.tokenizer import Tokenizer

ROOT = pathlib.Path(__file__).resolve().parent.parent
FIXTURES = ROOT / "tests" / "fixtures" / "nlp"
OUT = FIXTURES / "tokenizers"
LANGUAGES = ["it", "en", "de", "fr", "es"]

PUNCT = list("!?.,;:'\"()[]{}<>«»„“”‘’‚-–—/\\%$€£#@&*+=_|~^`…¿¡")
SPACES = [" ", " ", " ", "  ", "\n", "\n\n", "\t", "\u00a0", "\u2009", "\u3000", " \n ", "\r\n"]
EXTRAS = ["https://www.example.org/a/b?x=1&y=2", "www.example.com", "mail@example.com",
          "<mario.rossi@example.it>", "(+39) 02-1234567", "1.234.567,89", "3,14", "10%", "5km",
          "'90s", "e-mail", "co-operate", "l'amico", "dell'Acqua", "O'Neil", "rock'n'roll",
          "😀", "👩‍💻", "x²", "A/B", "n°5", "10:30", "12/03/2021", "C++", "U.S.A.", "...",
          "¿Qué?", "¡Hola!", "«Oui»", "„Ja“", "#tag", "@user", "3-4", "1990s", "ß", "İ"]


def tokens_of(doc):
    return [[t.idx, len(t.text), bool(t.whitespace_), t.norm_]
            for t in doc]


def stress_text(tokenizer, text, rng):
    words = re.findall(r"\S+", text)
    specials = sorted(tokenizer.rules)
    pieces = []
    for key in specials:
        pieces.append(key)
        pieces.append(rng.choice(SPACES))
    for _ in range(1500):
        kind = rng.random()
        if kind < 0.35:
            pieces.append(rng.choice(words))
        elif kind < 0.55:
            pieces.append(rng.choice(specials))
        elif kind < 0.7:
            pieces.append("".join(rng.choice(PUNCT) for _ in range(rng.randint(1, 3))))
        else:
            pieces.append(rng.choice(EXTRAS))
        # Glue about a third of the pieces to the next one to mix affixes and infixes.
        if rng.random() > 0.33:
            pieces.append(rng.choice(SPACES))
    return "".join(pieces)


def write_json(path, value):
    path.write_text(json.dumps(value, ensure_ascii=False, separators=(",", ":")) + "\n",
                    encoding="utf-8")


def make_language(lang):
    nlp = spacy.blank(lang)
    nlp.tokenizer.from_disk(FIXTURES / "pipelines" / f"{lang}_smlike" / "tokenizer")
    text = (FIXTURES / "text" / f"{lang}.txt").read_text(encoding="utf-8")
    text = stress_text(nlp.tokenizer, text, random.Random(f"tokenizer-{lang}"))
    write_json(OUT / f"{lang}.json", {"text": text, "tokens": tokens_of(nlp(text))})
    print(f"{lang}: {len(text)} characters")


# One small rule set that reaches every branch: prefix then special, suffix then special, both
# affixes, token_match, url_match, an infix at 0, a zero-width infix, NORM exceptions, matcher-
# pass specials with punctuation and spaces.
EDGE_RULES = {
    "prefix_search": r"^\(|^\[|^\"|^\$|^-",
    "suffix_search": r"\)$|\]$|\"$|\.$|,$|%$|(?<=[0-9])km$",
    "infix_finditer": r"-|(?<=[a-z])(?=[A-Z])|(?<=\w)/(?=\w)|\.\.\.",
    "token_match": r"^#\w+$",
    "url_match": r"(?u)^https?://\S+$",
}
EDGE_SPECIALS = {
    "can't": [{"ORTH": "ca", "NORM": "can"}, {"ORTH": "n't", "NORM": "not"}],
    "Dr.": [{"ORTH": "Dr.", "NORM": "doctor"}],
    ":)": [{"ORTH": ":)"}],
    "(x)": [{"ORTH": "(x)"}],
    "a b": [{"ORTH": "a b"}],
    "U.S.": [{"ORTH": "U.S."}],
    "-lo": [{"ORTH": "-"}, {"ORTH": "lo", "NORM": "LO"}],
}
EDGE_TEXTS = [
    "(can't) \"Dr.\" [Dr.], and Dr.) or (Dr.",
    "$5 10km 10%. -x- a-b-c camelCase ...a...b... a/b/c x/ /y",
    "#hash #hash) (#no https://example.org/x(1) (https://x.y/z).",
    "  leading and trailing  \n\t tabs\u00a0nbsp \u00a0 \n",
    "a b a  b (a b) :) :)) ((:) (x) ((x)) U.S. U.S.. -lo -lo. xx-lo",
    "😀can't😀 ca n't 👍(😀)",
    "",
    " ",
    "x ",
    "\ufeffstart \ufeff(Dr.) a\ufeff-b",
]


def make_edge():
    nlp = spacy.blank("xx")
    tokenizer = Tokenizer(
        nlp.vocab,
        rules=EDGE_SPECIALS,
        prefix_search=re.compile(EDGE_RULES["prefix_search"]).search,
        suffix_search=re.compile(EDGE_RULES["suffix_search"]).search,
        infix_finditer=re.compile(EDGE_RULES["infix_finditer"]).finditer,
        token_match=re.compile(EDGE_RULES["token_match"]).match,
        url_match=re.compile(EDGE_RULES["url_match"]).match,
    )
    (OUT / "edge").mkdir(parents=True, exist_ok=True)
    tokenizer.to_disk(OUT / "edge" / "tokenizer", exclude=["vocab"])
    cases = [{"text": t, "tokens": tokens_of(tokenizer(t))} for t in EDGE_TEXTS]
    write_json(OUT / "edge.json", cases)
    print(f"edge: {len(cases)} texts")


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for lang in LANGUAGES:
        make_language(lang)
    make_edge()


if __name__ == "__main__":
    main()
