#!/usr/bin/env python3
"""Writes resources/detectors/bic_shaped_words.txt: the words of it, en, de, fr and es, and the
first names, surnames and towns of the fake-data tables, that written in capitals have the shape
of a bank identifier code (four letters, an ISO country code, a location letter other than O and
a letter, optionally three more letters; 8 or 11 in all). The BIC recognizer reports such a word
only with a context word before it.

The words are the word forms and lemmas of spaCy's lemma tables (spacy-lookups-data, the tables
behind the published pipelines' lemmatizers), in capitals and also without accents, as headings
are often written ("DECLARATION"). One word a line, sorted, after a comment line.

    pip install spacy-lookups-data==1.0.5
    python3 tools/gen_bic_shaped_words.py
"""
import gzip
import json
import pathlib
import re
import unicodedata

import spacy_lookups_data

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "resources" / "detectors" / "bic_shaped_words.txt"
LANGUAGES = ["it", "en", "de", "fr", "es"]
LOCALES = ["it_IT", "en_US", "de_DE", "fr_FR", "es_ES"]
NAME_TABLES = ["first_names.txt", "last_names.txt", "cities.txt"]


def countries():
    """The country codes the program's BIC check accepts, read from its table."""
    source = (ROOT / "src/stdnum/bic.cpp").read_text(encoding="utf-8")
    table = source[source.index("kCountries[]"):source.index("};")]
    return set(re.findall(r'"([A-Z]{2})"', table))


COUNTRIES = countries()
SHAPE = re.compile(r"^[A-Z]{4}([A-Z]{2})[A-NP-Z][A-Z](?:[A-Z]{3})?$")


def capitals(word):
    """The capital forms of a word: as written, and with its accents and ß folded."""
    upper = word.upper()
    folded = "".join(c for c in unicodedata.normalize("NFKD", word.replace("ß", "ss"))
                     if not unicodedata.combining(c)).upper()
    return {upper, folded}


def strings_of(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for item in value:
            yield from strings_of(item)
    elif isinstance(value, dict):
        for key, item in value.items():
            yield key
            yield from strings_of(item)


def lemma_table_words(lang):
    data = pathlib.Path(spacy_lookups_data.__file__).parent / "data"
    words = set()
    for path in sorted(data.glob(f"{lang}_lemma_*.json.gz")):
        with gzip.open(path, "rt", encoding="utf-8") as f:
            words.update(strings_of(json.load(f)))
    return words


def name_table_words(locale):
    words = set()
    for table in NAME_TABLES:
        for line in (ROOT / "resources/fakedata" / locale / table).read_text("utf-8").splitlines():
            words.update(line.split())
    return words


def bic_shaped(word):
    m = SHAPE.match(word)
    return m is not None and m.group(1) in COUNTRIES


def main():
    words = set()
    for lang in LANGUAGES:
        words.update(lemma_table_words(lang))
    for locale in LOCALES:
        words.update(name_table_words(locale))
    shaped = sorted({c for w in words for c in capitals(w) if bic_shaped(c)})
    OUT.parent.mkdir(parents=True, exist_ok=True)
    header = ("# Words and names that have the shape of a BIC; written by "
              "tools/gen_bic_shaped_words.py from spacy-lookups-data 1.0.5 and resources/fakedata.\n")
    OUT.write_text(header + "".join(w + "\n" for w in shaped), encoding="ascii")
    print(f"{len(shaped)} words")


if __name__ == "__main__":
    main()
