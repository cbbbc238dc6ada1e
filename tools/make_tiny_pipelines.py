#!/usr/bin/env python3
"""Trains tiny spaCy pipelines for it, en, de, fr and es and writes what spaCy computes on the
committed test texts.

The ner model has the core pipelines' architecture (TransitionBasedParser.v2 with its own
Tok2Vec.v2, MultiHashEmbed.v2 and MaxoutWindowEncoder.v2) at small widths, in two forms: without
static vectors (like sm) and with a small vectors table whose keys share rows (like md/lg); those
pipelines hold only the ner. A third form holds every component of the language's core pipeline,
in the core pipeline's order (shared tok2vec, tagger and/or morphologizer, parser, attribute
ruler, rule or edit tree lemmatizer, ner, and a disabled senter), trained on synthetic parses,
tags, features and lemmas.

A fourth form, for English only, has no parser: its sentence starts come from an enabled senter
(with a tok2vec of its own, as in the core pipelines), and two attribute rulers use every
predicate and quantifier of spaCy's token patterns.

Output: tests/fixtures/nlp/pipelines/<lang>_{sm,md,full}like/ (en_grammarlike too) (the pipeline folder) and, inside
each, expected.json with spaCy's tokens and entities on tests/fixtures/nlp/text/<lang>.txt (and,
for the full pipelines, every token's head, dependency, sentence start, POS, tag, morphology and
lemma); the sm pipelines also get punct_runs.json, spaCy's tokens on runs of every punctuation
character the tokenizer's rules name. The three forms of a language share one tokenizer: md and full hold a relative link to
the sm pipeline's file, so the repository stores it once.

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


SENT_START = {True: 1, False: -1, None: 0}  # Token.is_sent_start -> spaCy's sent_start value


def expected_output(nlp, text):
    doc = nlp(text)
    if "parser" in nlp.pipe_names or "senter" in nlp.pipe_names:
        return {
            "spacy_version": spacy.__version__,
            "pipeline": nlp.pipe_names,
            "tokens": [{"text": t.text, "idx": t.idx, "head": t.head.i, "dep": t.dep_,
                        "sent_start": SENT_START[t.is_sent_start], "pos": t.pos_, "tag": t.tag_,
                        "morph": str(t.morph), "lemma": t.lemma_} for t in doc],
            "ents": [{"label": e.label_, "start_char": e.start_char, "end_char": e.end_char,
                      "start": e.start, "end": e.end} for e in doc.ents],
        }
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


# The core pipelines' component order (lemmatizer = rule lemmatizer for en/fr/es, edit trees for
# it/de).
FULL_PIPELINES = {
    "en": ["tok2vec", "tagger", "parser", "attribute_ruler", "lemmatizer", "ner"],
    "it": ["tok2vec", "morphologizer", "tagger", "parser", "lemmatizer", "attribute_ruler", "ner"],
    "de": ["tok2vec", "tagger", "morphologizer", "parser", "lemmatizer", "attribute_ruler", "ner"],
    "fr": ["tok2vec", "morphologizer", "parser", "attribute_ruler", "lemmatizer", "ner"],
    "es": ["tok2vec", "morphologizer", "parser", "attribute_ruler", "lemmatizer", "ner"],
}
TAGS = {"NOUN": "NN", "PROPN": "NNP", "ADP": "IN", "VERB": "VBZ", "PUNCT": ".", "NUM": "CD"}


def shared_tok2vec_config():
    return {"model": {
        "@architectures": "spacy.Tok2Vec.v2",
        "embed": {"@architectures": "spacy.MultiHashEmbed.v2", "width": WIDTH,
                  "attrs": ["NORM", "PREFIX", "SUFFIX", "SHAPE", "SPACY", "IS_SPACE"],
                  "rows": ROWS + [50, 50], "include_static_vectors": False},
        "encode": {"@architectures": "spacy.MaxoutWindowEncoder.v2", "width": WIDTH, "depth": 4,
                   "window_size": 1, "maxout_pieces": 3}}}


def listener():
    return {"@architectures": "spacy.Tok2VecListener.v1", "width": WIDTH, "upstream": "tok2vec"}


def tagger_model():
    return {"model": {"@architectures": "spacy.Tagger.v2", "nO": None, "normalize": False,
                      "tok2vec": listener()}}


def parser_config():
    return {"min_action_freq": 1, "model": {
        "@architectures": "spacy.TransitionBasedParser.v2", "state_type": "parser",
        "extra_state_tokens": False, "hidden_width": 32, "maxout_pieces": 2, "use_upper": True,
        "nO": None, "tok2vec": listener()}}


def synthetic_pos(token, in_entity):
    text = token.text
    if token.is_punct:
        return "PUNCT"
    if in_entity:
        return "PROPN"
    if token.like_num:
        return "NUM"
    if len(text) <= 3:
        return "ADP"
    return "VERB" if text[-1] in "aeiouàèéìòù" else "NOUN"


def synthetic_lemma(text, pos):
    lower = text.lower()
    if pos in ("NOUN", "VERB") and len(lower) > 4 and lower[-1] in "sne":
        return lower[:-1]
    return text if pos == "PROPN" else lower


def annotate(doc, spans):
    """Synthetic gold analyses: per sentence the first verb (else the first word) is the root,
    later tokens of an entity hang on its first token, the rest on the root."""
    inside, entity_head = set(), {}
    for start, end, _ in spans:
        span = doc.char_span(start, end)
        for t in span:
            inside.add(t.i)
            if t.i != span.start:
                entity_head[t.i] = span.start
    pos = [synthetic_pos(t, t.i in inside) for t in doc]
    sentences, start = [], 0
    for t in doc:
        if t.text in ".!?" and t.i + 1 < len(doc):
            sentences.append((start, t.i + 1))
            start = t.i + 1
    sentences.append((start, len(doc)))
    heads, deps = [0] * len(doc), [""] * len(doc)
    for s, e in sentences:
        root = next((i for i in range(s, e) if pos[i] == "VERB"), s)
        for i in range(s, e):
            if i == root:
                heads[i], deps[i] = i, "ROOT"
            elif i in entity_head:
                heads[i], deps[i] = entity_head[i], "flat"
            elif pos[i] == "PUNCT":
                heads[i], deps[i] = root, "punct"
            else:
                heads[i], deps[i] = root, "nsubj" if i < root else "obj"
    morphs = []
    for t, p in zip(doc, pos):
        if p in ("NOUN", "PROPN"):
            morphs.append("Number=Plur" if t.text.endswith("s") else "Number=Sing")
        elif p == "VERB":
            morphs.append("Mood=Ind|VerbForm=Fin")
        else:
            morphs.append("")
    return {"heads": heads, "deps": deps, "pos": pos, "morphs": morphs,
            "tags": [TAGS[p] + ("S" if m == "Number=Plur" else "") for p, m in zip(pos, morphs)],
            "lemmas": [synthetic_lemma(t.text, p) for t, p in zip(doc, pos)],
            "sent_starts": [t.i in {s for s, _ in sentences} for t in doc]}


def full_examples(nlp, lang, count, rng):
    """Two generated sentences per example, so the parser learns where sentences end."""
    singles = generate_examples(nlp, lang, 2 * count, rng)
    examples = []
    for a, b in zip(singles[::2], singles[1::2]):
        text = a.reference.text + " " + b.reference.text
        shift = len(a.reference.text) + 1
        spans = [(e.start_char, e.end_char, e.label_) for e in a.reference.ents] + \
                [(e.start_char + shift, e.end_char + shift, e.label_) for e in b.reference.ents]
        doc = nlp.make_doc(text)
        gold = annotate(doc, spans)
        gold["morphs"] = [m if m else "" for m in gold["morphs"]]
        examples.append(Example.from_dict(doc, {"entities": spans, **gold}))
    return examples


def rule_lookups(lang):
    from spacy.lookups import Lookups
    lookups = Lookups()
    rules = {"noun": [["s", ""], ["x", "l"]], "verb": [["ed", ""], ["ons", "er"], ["s", ""]],
             "adj": [["s", ""]], "propn": [["s", ""]]}
    index = {"noun": ["ville", "banque", "lyon", "report", "office"], "verb": ["habite", "lives"],
             "adj": [], "propn": []}
    exc = {"noun": {"people": ["person"], "yeux": ["oeil"]}, "verb": {"est": ["être"],
                                                                       "was": ["be"]}}
    if lang == "es":
        # Tables of spaCy's Spanish rule lemmatizer (morphology-selected rule groups).
        lookups.add_table("lemma_rules", {"noun_plur": [["s", ""]], "verb_fin": [["a", "ar"]],
                                          "accents": [], "adverbs": [], "det": [],
                                          "det_and_pron_fixed": [],
                                          "det_and_pron_general": []})
        lookups.add_table("lemma_rules_groups", {"noun": [["noun_plur", ["Number=Plur"]]],
                                                 "verb": [["verb_fin", ["VerbForm=Fin"]]]})
        lookups.add_table("lemma_index", {"noun": ["ciudad"], "verb": ["vivir"]})
        lookups.add_table("lemma_exc", {"verb": {"es": ["ser"]}})
        return lookups
    lookups.add_table("lemma_rules", rules)
    lookups.add_table("lemma_index", index)
    lookups.add_table("lemma_exc", exc)
    lookups.add_table("lemma_lookup", {"Roma": "Rome", "est": "être", "Paris": "Paris",
                                       "habite": "habiter", "lives": "live"})
    return lookups


# Attribute rules like the core pipelines': a tag map (en), the blank-token DEP fix (fr), and a
# lemma rule (it/de, after the lemmatizer).
RULER_PATTERNS = {
    "en": [{"patterns": [[{"TAG": "NN"}]], "attrs": {"POS": "NOUN", "MORPH": "Number=Sing"}},
           {"patterns": [[{"TAG": "NNS"}]], "attrs": {"POS": "NOUN", "MORPH": "Number=Plur"}},
           {"patterns": [[{"TAG": "NNP"}]], "attrs": {"POS": "PROPN"}},
           {"patterns": [[{"TAG": "VBZ"}]], "attrs": {"POS": "VERB", "MORPH": "VerbForm=Fin"}},
           {"patterns": [[{"TAG": {"IN": ["IN", ".", "CD"]}}]], "attrs": {"POS": "ADP"}},
           {"patterns": [[{"TAG": "."}]], "attrs": {"POS": "PUNCT"}},
           {"patterns": [[{"ORTH": "Mr."}, {"POS": "PROPN"}]], "attrs": {"LEMMA": "mister"},
            "index": 0}],
    "fr": [{"patterns": [[{"IS_SPACE": True, "DEP": {"NOT_IN": [""]}}]], "attrs": {"DEP": "dep"}},
           {"patterns": [[{"POS": "ADP"}]], "attrs": {"TAG": "ADP"}},
           {"patterns": [[{"LOWER": "m."}]], "attrs": {"LEMMA": "monsieur"}}],
    "es": [{"patterns": [[{"POS": "PUNCT"}]], "attrs": {"TAG": "PUNCT"}},
           {"patterns": [[{"IS_SPACE": True}]], "attrs": {"POS": "SPACE", "TAG": "_SP"}}],
    "it": [{"patterns": [[{"POS": "PROPN"}, {"ORTH": "è"}]], "attrs": {"LEMMA": "essere"},
            "index": -1},
           {"patterns": [[{"MORPH": {"IS_SUPERSET": ["Number=Plur"]}}]], "attrs": {"TAG": "S"}}],
    "de": [{"patterns": [[{"ORTH": {"IN": ["Herr", "Frau"]}}]], "attrs": {"LEMMA": "Anrede"}},
           {"patterns": [[{"POS": "PUNCT"}]], "attrs": {"TAG": "$."}}],
}


def make_full_pipeline(lang, text, out_dir):
    fix_random_seed(0)
    rng = random.Random(f"{lang}-full")
    nlp = spacy.blank(lang)
    train = full_examples(nlp, lang, 200, rng)
    nlp.add_pipe("tok2vec", config=shared_tok2vec_config())
    for name in FULL_PIPELINES[lang][1:]:
        if name in ("tagger", "morphologizer"):
            nlp.add_pipe(name, config=tagger_model())
        elif name == "parser":
            nlp.add_pipe("parser", config=parser_config())
            nlp.add_pipe("senter", config=tagger_model())
        elif name == "lemmatizer" and lang in ("it", "de"):
            nlp.add_pipe("trainable_lemmatizer", name="lemmatizer", config=tagger_model())
        elif name == "ner":
            nlp.add_pipe("ner", config=ner_config(False))
    # Rule-based components are added after training (they need no gold data).
    optimizer = nlp.initialize(lambda: train)
    for _ in range(15):
        rng.shuffle(train)
        for start in range(0, len(train), 16):
            nlp.update(train[start:start + 16], sgd=optimizer, drop=0.1)
    ruler = nlp.add_pipe("attribute_ruler", after="lemmatizer" if lang in ("it", "de") else "senter")
    ruler.add_patterns(RULER_PATTERNS[lang])
    if lang not in ("it", "de"):
        lemmatizer = nlp.add_pipe("lemmatizer", config={"mode": "rule"}, after="attribute_ruler")
        lemmatizer.initialize(lookups=rule_lookups(lang))
    nlp.disable_pipe("senter")
    nlp.meta["name"] = "tiny_fulllike"
    nlp.meta["version"] = "0.0.1"
    if out_dir.exists():
        shutil.rmtree(out_dir)
    out_dir.parent.mkdir(parents=True, exist_ok=True)
    nlp.to_disk(out_dir)
    write_expected(out_dir, text)


# Attribute rules with every predicate and quantifier of spaCy's token patterns, for a pipeline
# without a parser whose sentence starts come from an enabled senter. The first ruler runs on
# the tagger's tags; the second, after the ner, reads entities, POS, morphology and lemmas.
GRAMMAR_RULES = [
    {"patterns": [[{"TAG": {"IN": ["NN", "NNS"]}, "LOWER": {"NOT_IN": ["meeting"]}}]],
     "attrs": {"POS": "NOUN", "MORPH": "Number=Sing"}},
    {"patterns": [[{"TAG": {"REGEX": "^NNP"}}]], "attrs": {"POS": "PROPN"}},
    {"patterns": [[{"LOWER": {"REGEX": "^n'?t$"}}]], "attrs": {"POS": "PART", "LEMMA": "not"}},
    {"patterns": [[{"ORTH": {"FUZZY": "Londn"}}]], "attrs": {"LEMMA": "fuzzy"}},
    {"patterns": [[{"LOWER": {"FUZZY1": "parris"}}]], "attrs": {"LEMMA": "fuzzy1"}},
    {"patterns": [[{"TEXT": {"FUZZY": {"IN": ["berlim", "washingtn"]}}}]],
     "attrs": {"LEMMA": "fuzzy-in"}},
    {"patterns": [[{"LOWER": {"REGEX": {"IN": ["^jo", "^ma"]}}}]], "attrs": {"TAG": "REGEX-IN"}},
    {"patterns": [[{"LOWER": {"REGEX": {"NOT_IN": ["[aeiou]", "[0-9]"]}, "IS_ALPHA": True}}]],
     "attrs": {"TAG": "REGEX-NOT-IN"}},
    {"patterns": [[{"LENGTH": {">=": 10}}]], "attrs": {"MORPH": "Length=Long"}},
    {"patterns": [[{"LENGTH": {"<": 2}, "IS_PUNCT": True}]], "attrs": {"TAG": "PUNCT1"}},
    {"patterns": [[{"LENGTH": {"==": 4}, "IS_TITLE": True}]], "attrs": {"MORPH": "Length=Four"}},
    {"patterns": [[{"LENGTH": {"!=": 3}, "LIKE_NUM": True}]], "attrs": {"POS": "NUM"}},
    {"patterns": [[{"LENGTH": {">": 15}}]], "attrs": {"TAG": "LONG"}},
    {"patterns": [[{"LENGTH": {"<=": 2}, "IS_ALPHA": True}]], "attrs": {"LEMMA": "short"}},
    {"patterns": [[{"IS_TITLE": True}, {"IS_TITLE": True, "OP": "+"}]], "index": -1,
     "attrs": {"MORPH": "Title=Run"}},
    {"patterns": [[{"LOWER": "the"}, {"OP": "*"}, {"LOWER": {"IN": ["meeting", "total", "bbc"]}}]],
     "index": -1, "attrs": {"LEMMA": "the-star"}},
    {"patterns": [[{"LOWER": {"IN": ["in", "at", "to"]}}, {"LOWER": "the", "OP": "?"},
                   {"IS_TITLE": True}]], "index": -1, "attrs": {"TAG": "OPTIONAL"}},
    {"patterns": [[{"IS_PUNCT": True, "OP": "!"}, {"ORTH": ","}]], "attrs": {"TAG": "NEGATED"}},
    {"patterns": [[{"IS_ALPHA": True, "OP": "{2}"}, {"ORTH": "."}]], "index": 1,
     "attrs": {"LEMMA": "exactly-two"}},
    {"patterns": [[{"IS_PUNCT": True}, {"IS_ALPHA": True, "OP": "{1,3}"}, {"IS_PUNCT": True}]],
     "attrs": {"TAG": "ONE-TO-THREE"}},
    {"patterns": [[{"IS_LOWER": True, "OP": "{2,}"}, {"IS_TITLE": True}]], "index": -1,
     "attrs": {"MORPH": "After=Lowers"}},
    {"patterns": [[{"LIKE_NUM": True}, {"IS_PUNCT": True, "OP": "{,2}"}, {"LIKE_NUM": True}]],
     "index": -1, "attrs": {"LEMMA": "number-run"}},
    {"patterns": [[{"LIKE_EMAIL": True}]], "attrs": {"LEMMA": "email"}},
    {"patterns": [[{"LIKE_URL": True}]], "attrs": {"LEMMA": "url"}},
    {"patterns": [[{"IS_CURRENCY": True}]], "attrs": {"POS": "SYM"}},
    {"patterns": [[{"IS_BRACKET": True}], [{"IS_QUOTE": True}]], "attrs": {"TAG": "BRACKET-OR-QUOTE"}},
    {"patterns": [[{"IS_LEFT_PUNCT": True}]], "attrs": {"MORPH": "Side=Left"}},
    {"patterns": [[{"IS_RIGHT_PUNCT": True}]], "attrs": {"MORPH": "Side=Right"}},
    {"patterns": [[{"IS_ASCII": False}]], "attrs": {"MORPH": "Ascii=No"}},
    {"patterns": [[{"IS_UPPER": True, "LENGTH": {">=": 2}}]], "attrs": {"TAG": "UPPER"}},
    {"patterns": [[{"IS_STOP": True, "SPACY": False}]], "attrs": {"TAG": "STOP-NO-SPACE"}},
    {"patterns": [[{"IS_SPACE": True}]], "attrs": {"POS": "SPACE"}},
    {"patterns": [[{"IS_DIGIT": True, "SHAPE": "dddd"}]], "attrs": {"LEMMA": "four-digits"}},
    {"patterns": [[{"PREFIX": "S", "SUFFIX": "ity"}], [{"NORM": "not"}]], "attrs": {"LEMMA": "prefix-suffix-norm"}},
    {"patterns": [[{"LIKE_NUM": True, "IS_DIGIT": False}]], "attrs": {"TAG": "NUMBER-LIKE"}},
    {"patterns": [[{"TAG": {"IS_SUBSET": ["NN", "NNS", "NNP"]}, "IS_SENT_START": True}]],
     "attrs": {"LEMMA": "noun-starts"}},
    {"patterns": [[{"TAG": {"INTERSECTS": ["VBZ", "VBZS"]}}]], "attrs": {"MORPH": "VerbForm=Fin"}},
    {"patterns": [[{"TAG": {"IS_SUPERSET": ["IN"]}}]], "attrs": {"POS": "ADP"}},
    {"patterns": [[{"SENT_START": True}]], "attrs": {"MORPH": "Sent=Start"}},
    {"patterns": [[{"ENT_IOB": "", "MORPH": "", "LOWER": "and"}]], "attrs": {"POS": "CCONJ"}},
    {"patterns": [[{"LOWER": {"IN": ["dr.", "mr."]}}, {"IS_TITLE": True, "OP": "?"}]],
     "index": -1, "attrs": {"LEMMA": "title-optional"}},
    {"patterns": [[{"ORTH": "("}, {"IS_PUNCT": False, "OP": "*"}]], "index": -1,
     "attrs": {"TAG": "IN-PARENS"}},
    {"patterns": [[{"IS_DIGIT": True}, {"IS_PUNCT": True, "OP": "*"},
                   {"IS_DIGIT": True, "OP": "?"}]], "index": -1, "attrs": {"MORPH": "Digits=Run"}},
    {"patterns": [[{"LOWER": "fine"}, {"OP": "*"}]], "index": -1, "attrs": {"TAG": "TO-THE-END"}},
]
AFTER_NER_RULES = [
    {"patterns": [[{"ENT_TYPE": "PERSON"}]], "attrs": {"LEMMA": "person"}},
    {"patterns": [[{"ENT_IOB": "B", "ENT_TYPE": {"IN": ["GPE", "ORG"]}}]], "attrs": {"TAG": "B-ENT"}},
    {"patterns": [[{"ENT_IOB": "O", "POS": "PROPN"}]], "attrs": {"TAG": "OUTSIDE-PROPN"}},
    {"patterns": [[{"MORPH": {"IS_SUPERSET": ["Number=Sing"]}}]], "attrs": {"TAG": "SING"}},
    {"patterns": [[{"MORPH": {"IS_SUBSET": ["Number=Sing", "Length=Long"]}, "IS_TITLE": True}]],
     "attrs": {"LEMMA": "subset"}},
    {"patterns": [[{"MORPH": {"INTERSECTS": ["Length=Four", "Length=Long"]}}]],
     "attrs": {"POS": "X"}},
    {"patterns": [[{"MORPH": "Title=Run"}], [{"MORPH": {"IN": ["Side=Left", "Side=Right"]}}]],
     "attrs": {"LEMMA": "morph-value"}},
    {"patterns": [[{"POS": "PROPN"}, {"POS": "PROPN", "OP": "*"}, {"ORTH": {"IN": [",", "."]}}]],
     "attrs": {"MORPH": "Before=Punct"}},
    {"patterns": [[{"LEMMA": {"REGEX": "^(?:is|the)$"}}]], "attrs": {"POS": "DET"}},
    {"patterns": [[{"ORTH": {"FUZZY": "Pxrs"}}], [{"LOWER": {"FUZZY2": "stamford"}}]],
     "attrs": {"LEMMA": "fuzzy-short"}},
]


def senter_config():
    """The core pipelines' senter: a tagger on a small tok2vec of its own."""
    return {"model": {
        "@architectures": "spacy.Tagger.v2", "nO": None, "normalize": False,
        "tok2vec": {"@architectures": "spacy.Tok2Vec.v2",
                    "embed": {"@architectures": "spacy.MultiHashEmbed.v2", "width": 16,
                              "attrs": ["NORM", "PREFIX", "SUFFIX", "SHAPE", "SPACY"],
                              "rows": [1000, 500, 500, 500, 50], "include_static_vectors": False},
                    "encode": {"@architectures": "spacy.MaxoutWindowEncoder.v2", "width": 16,
                               "depth": 2, "window_size": 1, "maxout_pieces": 2}}}}


def report_rule_matches(nlp, text):
    """Prints the rules that match nothing on the text (they test nothing)."""
    doc = nlp.make_doc(text)
    for name, proc in nlp.pipeline:
        if proc.__class__.__name__ == "AttributeRuler":
            matched = {nlp.vocab.strings[m_id] for m_id, _, _ in proc.matcher(doc, allow_missing=True)}
            unmatched = [i for i in range(len(proc.attrs)) if str(i) not in matched]
            print(f"  {name}: rules without a match: {unmatched}")
        doc = proc(doc)


def make_grammar_pipeline(lang, text, out_dir):
    fix_random_seed(0)
    rng = random.Random(f"{lang}-grammar")
    nlp = spacy.blank(lang)
    train = full_examples(nlp, lang, 200, rng)
    nlp.add_pipe("tok2vec", config=shared_tok2vec_config())
    nlp.add_pipe("tagger", config=tagger_model())
    nlp.add_pipe("senter", config=senter_config())
    nlp.add_pipe("ner", config=ner_config(False))
    optimizer = nlp.initialize(lambda: train)
    for _ in range(15):
        rng.shuffle(train)
        for start in range(0, len(train), 16):
            nlp.update(train[start:start + 16], sgd=optimizer, drop=0.1)
    nlp.add_pipe("attribute_ruler", after="senter").add_patterns(GRAMMAR_RULES)
    lemmatizer = nlp.add_pipe("lemmatizer", config={"mode": "rule"}, after="attribute_ruler")
    lemmatizer.initialize(lookups=rule_lookups(lang))
    nlp.add_pipe("attribute_ruler", name="entity_rules", last=True).add_patterns(AFTER_NER_RULES)
    nlp.meta["name"] = "tiny_grammarlike"
    nlp.meta["version"] = "0.0.1"
    if out_dir.exists():
        shutil.rmtree(out_dir)
    out_dir.parent.mkdir(parents=True, exist_ok=True)
    nlp.to_disk(out_dir)
    report_rule_matches(spacy.load(out_dir), text)
    write_expected(out_dir, text)


# Runs of every punctuation or symbol character the tokenizer's rules name, alone and next to
# a letter or a digit (the rules' lookbehinds), short, past the length from which the runtime
# searches suffixes backwards and past the one from which it tries matches at the start on a
# growing window; and a few alternating pairs.
RUN_PAIRS = ["-.", ".-", ".,", "'`", "%-", "!?", "),"]
RUN_RECIPES = [["", 1, ""], ["", 2, ""], ["", 3, ""], ["", 70, ""], ["", 150, ""],
               ["a", 70, ""], ["1", 70, ""], ["", 70, "a"], ["A", 3, ""], ["x", 90, "x"],
               ["", 300, ""], ["1", 300, "a"]]


def rule_characters(nlp):
    """The punctuation and symbol characters written in the prefix, suffix and infix patterns
    (escapes decoded, ranges not expanded)."""
    import re
    import unicodedata
    chars = set()
    for pattern in (nlp.tokenizer.prefix_search, nlp.tokenizer.suffix_search,
                    nlp.tokenizer.infix_finditer):
        if pattern is None:
            continue
        text = pattern.__self__.pattern
        text = re.sub(r"\\u([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), text)
        text = re.sub(r"\\U([0-9A-Fa-f]{8})", lambda m: chr(int(m.group(1), 16)), text)
        chars |= {c for c in text if unicodedata.category(c)[0] in "PS"}
    return sorted(chars)


def run_lengths(values):
    """[[value, repeats], ...]"""
    out = []
    for v in values:
        if out and out[-1][0] == v:
            out[-1][1] += 1
        else:
            out.append([v, 1])
    return out


def write_punct_runs(nlp, out_dir):
    """One line per unit: the unit and, per recipe, its tokens' lengths as [length, repeats]."""
    units = rule_characters(nlp) + RUN_PAIRS
    lines = []
    for unit in units:
        cases = [run_lengths([len(t) for t in nlp.make_doc(before + unit * count + after)])
                 for before, count, after in RUN_RECIPES]
        lines.append(json.dumps([unit, cases], ensure_ascii=False, separators=(",", ":")))
    header = json.dumps({"spacy_version": spacy.__version__, "recipes": RUN_RECIPES})
    (out_dir / "punct_runs.json").write_text(
        '{"header": ' + header + ',\n"units": [\n' + ",\n".join(lines) + "\n]}\n",
        encoding="utf-8")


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


def share_tokenizer(out_dir, canonical_dir):
    """Replaces the pipeline's tokenizer by a relative link to canonical_dir's when both hold the
    same bytes; loaders follow the link, so every folder stays a complete pipeline."""
    own = out_dir / "tokenizer"
    shared = canonical_dir / "tokenizer"
    if out_dir == canonical_dir or not shared.is_file() or shared.is_symlink():
        return
    if own.read_bytes() != shared.read_bytes():
        return
    own.unlink()
    own.symlink_to(Path("..") / canonical_dir.name / "tokenizer")


def write_expected(out_dir, text, runs_only=False):
    nlp = spacy.load(out_dir)
    if not runs_only:
        write_json(out_dir / "expected.json", expected_output(nlp, text))
    if out_dir.name.endswith("_smlike"):
        write_punct_runs(nlp, out_dir)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--text-dir", type=Path, default=ROOT / "tests/fixtures/nlp/text")
    parser.add_argument("--out-dir", type=Path, default=ROOT / "tests/fixtures/nlp/pipelines")
    parser.add_argument("--expected-only", action="store_true",
                        help="keep the trained pipelines, rewrite only their expected.json")
    parser.add_argument("--runs-only", action="store_true",
                        help="keep everything, rewrite only the sm pipelines' punct_runs.json")
    parser.add_argument("--only", help="comma-separated kinds to write "
                                       "(smlike,mdlike,fulllike,grammarlike)")
    args = parser.parse_args()
    for lang in DATA:
        text = (args.text_dir / f"{lang}.txt").read_text(encoding="utf-8")
        for kind in (args.only or "smlike,mdlike,fulllike,grammarlike").split(","):
            if kind == "grammarlike" and lang != "en":
                continue  # one language shows the grammar
            out_dir = args.out_dir / f"{lang}_{kind}"
            if args.expected_only or args.runs_only:
                write_expected(out_dir, text, runs_only=args.runs_only)
            elif kind == "fulllike":
                make_full_pipeline(lang, text, out_dir)
            elif kind == "grammarlike":
                make_grammar_pipeline(lang, text, out_dir)
            else:
                make_pipeline(lang, kind == "mdlike", text, out_dir)
            if not (args.expected_only or args.runs_only):
                share_tokenizer(out_dir, args.out_dir / f"{lang}_smlike")
            print(out_dir, "written")


if __name__ == "__main__":
    main()
