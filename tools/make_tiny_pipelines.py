#!/usr/bin/env python3
"""Trains tiny spaCy pipelines (tokenizer + ner) for it, en, de, fr and es and writes what spaCy
computes on the committed test texts.

The ner model has the core pipelines' architecture (TransitionBasedParser.v2 with its own
Tok2Vec.v2, MultiHashEmbed.v2 and MaxoutWindowEncoder.v2) at small widths, in two forms: without
static vectors (like sm) and with a small vectors table whose keys share rows (like md/lg).

Output: tests/fixtures/nlp/pipelines/<lang>_{sm,md}like/ (the pipeline folder) and, inside each,
expected.json with spaCy's tokens and entities on tests/fixtures/nlp/text/<lang>.txt.

Needs spaCy 3.7 (pip install "spacy>=3.7,<3.8").
Usage: tools/make_tiny_pipelines.py [--text-dir D] [--expected-only]
"""

import argparse
import json
import random
import shutil
from pathlib import Path

import numpy
import spacy
from spacy.training import Example
from spacy.util import fix_random_seed
from spacy.vectors import Vectors

ROOT = Path(__file__).resolve().parent.parent

WIDTH = 24
ROWS = [400, 100, 200, 200]
VECTOR_ROWS = 96
VECTOR_WIDTH = 16
EDGE_TOKENS = 4

# Generated sentences: every slot is filled from the lists of its label.
DATA = {
    "it": {
        "PER": ["Mario Rossi", "Giulia Bianchi", "Luca Ferrari", "Anna Esposito", "Paolo Romano",
                "Francesca Ricci", "Sergio Mattarella", "Chiara Colombo"],
        "LOC": ["Roma", "Milano", "Napoli", "Torino", "Firenze", "Bologna", "Sicilia", "Venezia"],
        "ORG": ["Banca d'Italia", "Fiat", "Università di Bologna", "Agenzia delle Entrate", "Eni",
                "Comune di Milano"],
        "MISC": ["Serie A", "Natale", "Festival di Sanremo", "Giro d'Italia"],
        "templates": ["{PER} abita a {LOC} e lavora per {ORG}.", "Ieri {PER} è andato a {LOC}.",
                      "La sede di {ORG} si trova a {LOC}.", "{PER} ha parlato del {MISC} con {PER}.",
                      "Secondo {ORG}, il {MISC} si terrà a {LOC}.", "Il signor {PER} è nato a {LOC}.",
                      "Abbiamo scritto a {ORG} per conto di {PER}.", "Domani piove a {LOC}."],
    },
    "en": {
        "PERSON": ["John Smith", "Mary Johnson", "Robert Brown", "Linda Davis", "Michael Miller",
                   "Sarah Wilson", "Joe Biden", "Emma Taylor"],
        "GPE": ["London", "New York", "Paris", "Chicago", "California", "Boston", "Texas", "Berlin"],
        "ORG": ["Google", "the United Nations", "Microsoft", "Barclays Bank", "Harvard University",
                "the BBC"],
        "NORP": ["American", "British", "French", "German"],
        "templates": ["{PERSON} lives in {GPE} and works for {ORG}.", "Yesterday {PERSON} flew to {GPE}.",
                      "{ORG} opened an office in {GPE}.", "The {NORP} minister met {PERSON} in {GPE}.",
                      "According to {ORG}, {PERSON} will visit {GPE}.", "Mr. {PERSON} was born in {GPE}.",
                      "We wrote to {ORG} on behalf of {PERSON}.", "It rains a lot in {GPE}."],
    },
    "de": {
        "PER": ["Hans Müller", "Anna Schmidt", "Peter Schneider", "Julia Fischer", "Klaus Weber",
                "Sabine Meyer", "Angela Merkel", "Jürgen Wagner"],
        "LOC": ["Berlin", "München", "Hamburg", "Köln", "Frankfurt", "Bayern", "Wien", "Zürich"],
        "ORG": ["Deutsche Bank", "Siemens", "Universität Heidelberg", "Finanzamt München",
                "Volkswagen", "Bundestag"],
        "MISC": ["Bundesliga", "Oktoberfest", "Weihnachten", "Tatort"],
        "templates": ["{PER} wohnt in {LOC} und arbeitet bei {ORG}.", "Gestern fuhr {PER} nach {LOC}.",
                      "{ORG} hat ihren Sitz in {LOC}.", "{PER} sprach mit {PER} über das {MISC}.",
                      "Laut {ORG} findet das {MISC} in {LOC} statt.", "Herr {PER} wurde in {LOC} geboren.",
                      "Wir schrieben an {ORG} im Auftrag von {PER}.", "In {LOC} regnet es oft."],
    },
    "fr": {
        "PER": ["Jean Dupont", "Marie Martin", "Pierre Bernard", "Sophie Petit", "Luc Durand",
                "Claire Moreau", "Emmanuel Macron", "Éric Lefèvre"],
        "LOC": ["Paris", "Lyon", "Marseille", "Toulouse", "Bordeaux", "Bretagne", "Strasbourg",
                "Nantes"],
        "ORG": ["la Société Générale", "Renault", "l'Université de Lyon", "la Banque de France",
                "Air France", "la SNCF"],
        "MISC": ["Tour de France", "Noël", "Festival de Cannes", "Ligue 1"],
        "templates": ["{PER} habite à {LOC} et travaille pour {ORG}.", "Hier, {PER} est allé à {LOC}.",
                      "Le siège de {ORG} se trouve à {LOC}.", "{PER} a parlé du {MISC} avec {PER}.",
                      "Selon {ORG}, le {MISC} aura lieu à {LOC}.", "M. {PER} est né à {LOC}.",
                      "Nous avons écrit à {ORG} pour {PER}.", "Il pleut souvent à {LOC}."],
    },
    "es": {
        "PER": ["Juan García", "María López", "Carlos Martínez", "Lucía Sánchez", "Javier Pérez",
                "Carmen Gómez", "Pedro Sánchez", "Ana Fernández"],
        "LOC": ["Madrid", "Barcelona", "Sevilla", "Valencia", "Bilbao", "Galicia", "Málaga",
                "Zaragoza"],
        "ORG": ["Banco Santander", "Telefónica", "Universidad de Salamanca", "Agencia Tributaria",
                "Iberia", "Ayuntamiento de Madrid"],
        "MISC": ["La Liga", "Navidad", "Semana Santa", "Copa del Rey"],
        "templates": ["{PER} vive en {LOC} y trabaja para {ORG}.", "Ayer {PER} viajó a {LOC}.",
                      "La sede de {ORG} está en {LOC}.", "{PER} habló de la {MISC} con {PER}.",
                      "Según {ORG}, la {MISC} será en {LOC}.", "El señor {PER} nació en {LOC}.",
                      "Escribimos a {ORG} en nombre de {PER}.", "En {LOC} llueve mucho."],
    },
}


def generate_examples(nlp, lang, count, rng):
    data = DATA[lang]
    examples = []
    for _ in range(count):
        template = rng.choice(data["templates"])
        text, spans, pos = "", [], 0
        while True:
            open_at = template.find("{", pos)
            if open_at < 0:
                text += template[pos:]
                break
            close_at = template.index("}", open_at)
            label = template[open_at + 1:close_at]
            text += template[pos:open_at]
            value = rng.choice(data[label])
            spans.append((len(text), len(text) + len(value), label))
            text += value
            pos = close_at + 1
        examples.append(Example.from_dict(nlp.make_doc(text), {"entities": spans}))
    return examples


def ner_config(static_vectors):
    return {
        "model": {
            "@architectures": "spacy.TransitionBasedParser.v2",
            "state_type": "ner",
            "extra_state_tokens": False,
            "hidden_width": 32,
            "maxout_pieces": 2,
            "use_upper": True,
            "nO": None,
            "tok2vec": {
                "@architectures": "spacy.Tok2Vec.v2",
                "embed": {
                    "@architectures": "spacy.MultiHashEmbed.v2",
                    "width": WIDTH,
                    "attrs": ["NORM", "PREFIX", "SUFFIX", "SHAPE"],
                    "rows": ROWS,
                    "include_static_vectors": static_vectors,
                },
                "encode": {
                    "@architectures": "spacy.MaxoutWindowEncoder.v2",
                    "width": WIDTH,
                    "depth": 4,
                    "window_size": 1,
                    "maxout_pieces": 3,
                },
            },
        }
    }


def add_vectors(nlp, examples, text, rng):
    """A pruned-style table: several keys share a row, and some words have none."""
    words = sorted({t.text for ex in examples for t in ex.reference} | {t.text for t in nlp(text)})
    data = numpy.asarray(rng.standard_normal((VECTOR_ROWS, VECTOR_WIDTH)), dtype="float32")
    vectors = Vectors(data=data, name="tiny_vectors")
    for i, word in enumerate(words):
        if i % 7 != 3:
            vectors.add(word, row=i % VECTOR_ROWS)
    nlp.vocab.vectors = vectors


def edge_token_vectors(nlp, doc):
    """The ner model's token vectors (tok2vec and projection) of the first and last tokens, where
    the encoder's padding matters."""
    vectors = nlp.get_pipe("ner").model.get_ref("tok2vec").predict([doc])
    rows = list(range(min(EDGE_TOKENS, len(doc)))) + list(range(max(EDGE_TOKENS, len(doc) - EDGE_TOKENS), len(doc)))
    return {str(i): [round(float(x), 6) for x in vectors[i]] for i in rows}


def expected_output(nlp, text):
    doc = nlp(text)
    return {
        "spacy_version": spacy.__version__,
        "tokens": [
            {"text": t.text, "idx": t.idx, "whitespace": bool(t.whitespace_), "norm": t.norm_,
             "prefix": t.prefix_, "suffix": t.suffix_, "shape": t.shape_, "is_space": t.is_space,
             "is_punct": t.is_punct, "is_stop": t.is_stop}
            for t in doc
        ],
        "ents": [
            {"label": e.label_, "start_char": e.start_char, "end_char": e.end_char,
             "start": e.start, "end": e.end}
            for e in doc.ents
        ],
        "token_vectors": edge_token_vectors(nlp, doc),
    }


def write_json(path, value):
    path.write_text(json.dumps(value, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")


def make_pipeline(lang, static_vectors, text, out_dir):
    fix_random_seed(0)
    rng = random.Random(f"{lang}-{static_vectors}")
    nlp = spacy.blank(lang)
    train = generate_examples(nlp, lang, 300, rng)
    if static_vectors:
        add_vectors(nlp, train, text, numpy.random.default_rng(len(lang) + 7))
    nlp.add_pipe("ner", config=ner_config(static_vectors))
    optimizer = nlp.initialize(lambda: train)
    for _ in range(12):
        rng.shuffle(train)
        for start in range(0, len(train), 16):
            nlp.update(train[start:start + 16], sgd=optimizer, drop=0.1)
    nlp.meta["name"] = "tiny_" + ("mdlike" if static_vectors else "smlike")
    nlp.meta["version"] = "0.0.1"
    if out_dir.exists():
        shutil.rmtree(out_dir)
    out_dir.parent.mkdir(parents=True, exist_ok=True)
    nlp.to_disk(out_dir)
    write_expected(out_dir, text)


def write_expected(out_dir, text):
    write_json(out_dir / "expected.json", expected_output(spacy.load(out_dir), text))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--text-dir", type=Path, default=ROOT / "tests/fixtures/nlp/text")
    parser.add_argument("--out-dir", type=Path, default=ROOT / "tests/fixtures/nlp/pipelines")
    parser.add_argument("--expected-only", action="store_true",
                        help="keep the trained pipelines, rewrite only their expected.json")
    args = parser.parse_args()
    for lang in DATA:
        text = (args.text_dir / f"{lang}.txt").read_text(encoding="utf-8")
        for static_vectors, suffix in ((False, "smlike"), (True, "mdlike")):
            out_dir = args.out_dir / f"{lang}_{suffix}"
            if args.expected_only:
                write_expected(out_dir, text)
            else:
                make_pipeline(lang, static_vectors, text, out_dir)
            print(out_dir, "written")


if __name__ == "__main__":
    main()
