#!/usr/bin/env python3
"""Writes tests/fixtures/recognizers/oracle_matches.json: what presidio-analyzer's
PatternRecognizer, with python-stdnum and phonenumbers as validators, finds in probe texts, per
language, before context words and threshold (pip install presidio-analyzer python-stdnum
phonenumbers).

The recognizers are written out here a second time, independently of the C++ sources, so the
comparison catches both transcription slips and differences between the regular-expression
engines. The French and Spanish IBAN and the German creditor identifier take their real lengths
(27, 24 and 18 characters), as in the program. The Italian phone recognizer takes the country
prefix after a blank too and has a fourth pattern for landlines in their usual groupings, so
that such numbers are found whole without a context word: the results of the texts that hold
them changed with it. A word or name of the five languages that has the shape of a BIC
(resources/detectors/bic_shaped_words.txt) gets no answer from the BIC validator and keeps the
pattern's weak score, so that only a context word makes it a finding."""

import json
import pathlib
import re

import phonenumbers
from presidio_analyzer import Pattern, PatternRecognizer
from stdnum import bic, iban
from stdnum.de import vat as de_vat
from stdnum.es import cif, dni
from stdnum.fr import tva
from stdnum.it import codicefiscale, iva

ROOT = pathlib.Path(__file__).resolve().parent.parent
FIXTURES = ROOT / "tests/fixtures/recognizers"
FLAGS_CASE_SENSITIVE = re.MULTILINE | re.DOTALL


def stop_words():
    """The base stop words per language, read from the C++ table, in matching form."""
    source = (ROOT / "src/core/detection/stop_words.cpp").read_text(encoding="utf-8")
    table = {}
    for lang, body in re.findall(r'\{"(it|en|de|fr|es)",\s*\{(.*?)\}\}', source, re.S):
        table[lang] = {normalize(w) for w in re.findall(r'"((?:[^"\\]|\\.)*)"', body)}
    return table


def normalize(s):
    return s.strip(".,;: \t\n").lower()


STOP_WORDS = stop_words()
BIC_SHAPED_WORDS = {w for w in (ROOT / "resources/detectors/bic_shaped_words.txt")
                    .read_text(encoding="ascii").splitlines() if w and not w.startswith("#")}


def recognizer(entity, patterns, context, language, validator=None, flags=None):
    r = PatternRecognizer(supported_entity=entity,
                          patterns=[Pattern(n, rx, s) for n, rx, s in patterns],
                          context=context, supported_language=language,
                          **({"global_regex_flags": flags} if flags is not None else {}))
    if validator:
        r.validate_result = validator
    return r


def search(expr):
    return lambda t: re.search(expr, t) is not None


def not_all_same(expr):
    def check(t):
        m = re.search(expr, t)
        if not m:
            return False
        digits = "".join(m.groups())
        return digits != digits[0] * len(digits)
    return check


def phone(t):
    try:
        return None if phonenumbers.is_valid_number(phonenumbers.parse(t, "IT")) else False
    except Exception:  # noqa: B902 - any failure of the library rejects
        return False


STREET_TYPES = "(?:" + "|".join([
    "Via", "Viale", r"V\.le", "Piazza", r"P\.zza", r"Pza\.", "Piazzale", r"Pzle\.", "Corso",
    r"Cso\.", "Largo", r"Lgo\.", "Vicolo", r"Vic\.", "Lungotevere", "Lungarno", "Lungodora",
    "Circonvallazione", "Borgo", "Borgata", "Contrada", r"C\.da", "Stradone", "Salita",
    "Scalinata", "Traversa", "Vico", r"Str\."]) + ")"
ADDRESS = (r"\b" + STREET_TYPES + r"\s+"
           + r"(?:[A-Za-zÀ-öø-ÿ][A-Za-zÀ-öø-ÿ\.]*(?:[\s'\-][A-Za-zÀ-öø-ÿ][A-Za-zÀ-öø-ÿ\.]*){0,4})"
           + r"\s*,?\s*" + r"\d+[A-Za-z]?(?:/[A-Za-z]+)?")

LANDLINE_GROUPED = (r"0\d{1,3}(?:[\s.\-/]\d{5,8}|[\s.\-]\d{3,4}[\s.\-]\d{3,4}|"
                    r"[\s.\-]\d{2}[\s.\-]\d{2}[\s.\-]\d{2})")


def italian():
    return [
        recognizer("IT_CODICE_FISCALE", [("codice_fiscale_pattern",
                   r"\b[A-Z]{6}[0-9LMNPQRSTUV]{2}[ABCDEHLMPRST][0-9LMNPQRSTUV]{2}[A-Z][0-9LMNPQRSTUV]{3}[A-Z]\b", 0.7)],
                   ["codice", "fiscale", "cf", "c.f.", "c.f", "codice fiscale"], "it",
                   lambda t: codicefiscale.is_valid(t.upper())),
        recognizer("IT_PARTITA_IVA", [("partita_iva_pattern", r"\b(?:IT)?[0-9]{11}\b", 0.5)],
                   ["p.iva", "partita iva", "iva", "p. iva", "partita i.v.a"], "it", iva.is_valid),
        recognizer("IT_IBAN", [("iban_it_pattern", r"\bIT[0-9]{2}[A-Z][0-9]{10}[A-Z0-9]{12}\b", 0.9)],
                   ["iban", "conto", "banca"], "it", iban.is_valid),
        recognizer("IT_TARGA", [("targa_pattern", r"\b[A-Z]{2}\s?[0-9]{3}\s?[A-Z]{2}\b", 0.7)],
                   ["targa", "veicolo", "auto", "automobile"], "it"),
        recognizer("IT_ADDRESS", [("it_address_pattern", ADDRESS, 0.7)],
                   ["indirizzo", "domicilio", "residenza", "sede", "sede legale", "sede operativa",
                    "presso", "c/o", "nato a", "residente", "abitante"], "it"),
        recognizer("IT_PHONE", [
            ("it_phone_intl", r"(?:(?<![\d+])\+|\b00)39[\s.\-]?"
                              r"(?:\d{2,3}[\s.\-]?\d{3,4}[\s.\-]?\d{3,4}|" + LANDLINE_GROUPED + r")\b", 0.85),
            ("it_phone_mobile", r"\b3\d{2}[\s.\-/]?\d{3,4}[\s.\-]?\d{3,4}\b", 0.65),
            ("it_phone_landline", r"\b0\d{1,3}[\s.\-]?\d{4,7}\b", 0.4),
            ("it_phone_landline_grouped", r"(?<!\d[.\-/])\b" + LANDLINE_GROUPED + r"\b", 0.65)],
            ["tel", "telefono", "tel.", "cell", "cellulare", "fax", "mobile", "contatti",
             "recapito", "numero di telefono"], "it", phone),
        recognizer("IT_IUV", [("iuv_pattern", r"\b[0-9]{15,35}\b", 0.4)],
                   ["iuv", "identificativo univoco versamento"], "it"),
        recognizer("IT_IUR", [("iur_pattern", r"\b[0-9a-fA-F]{32}\b", 0.5)],
                   ["iur", "identificativo univoco riscossione"], "it"),
        recognizer("IT_PAYMENT_CODE", [("payment_code_pattern", r"\b[0-9]{16,18}\b", 0.4)],
                   ["codice di pagamento", "codice pagamento", "pagopa", "pago pa"], "it"),
    ]


def generic(lang):
    def bic_check(t):
        if normalize(t) in STOP_WORDS.get(lang, set()) or not bic.is_valid(t):
            return False
        return None if t in BIC_SHAPED_WORDS else True
    return [
        recognizer("BIC_CODE", [("bic_pattern",
                   r"\b[A-Z]{4}[A-Z]{2}[A-NP-Z0-9][A-Z0-9](?:[A-Z0-9]{3})?\b", 0.4)],
                   ["bic", "swift", "codice bic", "swift code", "abi"], lang, bic_check,
                   FLAGS_CASE_SENSITIVE),
        recognizer("MONETARY_AMOUNT", [("monetary_amount_pattern",
                   r"[€$£¥]\s*\d{1,3}(?:[.,]\d{3})*(?:[.,]\d{1,2})?"
                   r"|\d{1,3}(?:[.,]\d{3})*(?:[.,]\d{1,2})?\s*(?:[€$£¥]|EUR|USD|GBP|JPY|CHF)", 0.85)],
                   ["importo", "totale", "amount", "total", "pagamento", "saldo", "betrag",
                    "montant", "importe"], lang),
        recognizer("POSTAL_CODE_5", [("postal_code_5_pattern", r"\b\d{5}\b", 0.3)],
                   ["postal", "zip", "cap", "codice postale", "code postal", "código postal",
                    "postleitzahl", "plz"], lang),
    ]


def ssn(t):
    m = re.search(r"(\d{3})-?(\d{2})-?(\d{4})", t)
    if not m:
        return False
    area, group, serial = m.groups()
    if area in ("000", "666"):
        return False
    return not (group == "00" and serial == "0000")


def english():
    return [
        recognizer("US_SSN", [("ssn_pattern", r"\b(?!000|666)(?:\d{3}-?\d{2}-?|\d{3})\d{4}\b", 0.85)],
                   ["ssn", "social", "security", "number", "ss#"], "en", ssn),
        recognizer("US_DRIVER_LICENSE", [("us_driver_license_pattern", r"\b[A-Z]{1,2}\d{5,8}\b", 0.6)],
                   ["driver", "license", "dl", "license number"], "en"),
        recognizer("US_BANK_ROUTING", [("bank_routing_pattern", r"\b\d{9}\b", 0.7)],
                   ["routing", "number", "aba", "bank", "routing number"], "en",
                   lambda t: re.match(r"^\d{9}$", t.strip()) is not None),
        recognizer("US_EIN", [("us_ein_pattern", r"\b\d{2}-\d{7}\b", 0.7)],
                   ["ein", "employer", "tax id", "federal id"], "en"),
        recognizer("UK_NINO", [("uk_nino_pattern",
                   r"\b[ABCEGHJ-PR-TW-Z][ABCEGHJ-NPR-TW-Z]\s?\d{2}\s?\d{2}\s?\d{2}\s?[A-D]\b", 0.75)],
                   ["nino", "ni number", "national insurance"], "en"),
        recognizer("UK_VAT", [("uk_vat_pattern", r"\bGB\s?\d{3}\s?\d{4}\s?\d{2}(?:\s?\d{3})?\b", 0.75)],
                   ["vat", "vat number", "value added tax"], "en"),
        recognizer("UK_UTR", [("uk_utr_pattern", r"\b\d{10}\b", 0.3)],
                   ["utr", "unique taxpayer reference"], "en"),
    ]


def french():
    return [
        recognizer("FR_NIR", [("nir_pattern", r"\b\d\s?\d{2}\s?\d{2}\s?\d{2}\s?\d{3}\s?\d{3}\s?\d{2}\b", 0.85)],
                   ["nir", "insee", "securite", "sociale", "numéro", "assurance"], "fr",
                   not_all_same(r"(\d)\s?(\d{2})\s?(\d{2})\s?(\d{2})\s?(\d{3})\s?(\d{3})\s?(\d{2})")),
        recognizer("FR_SIRET", [("siret_pattern", r"\b\d{3}\s?\d{3}\s?\d{3}\s?\d{5}\b", 0.8)],
                   ["siret", "siren", "établissement", "establishment", "numero"], "fr",
                   search(r"(\d{3})\s?(\d{3})\s?(\d{3})\s?(\d{5})")),
        recognizer("FR_IBAN", [("iban_fr_pattern",
                   r"\bFR\d{2}\s?[A-Z0-9]{4}\s?\d{4}\s?\d{4}\s?\d{4}\s?\d{4}\s?\d{3}\b", 0.9)],
                   ["iban", "compte", "banque", "bank", "account"], "fr",
                   search(r"(FR)(\d{2})\s?([A-Z0-9]{4})\s?(\d{4})\s?(\d{4})\s?(\d{4})\s?(\d{4})\s?(\d{3})")),
        recognizer("FR_TVA", [("fr_tva_pattern", r"\bFR\s?[A-HJ-NP-Z0-9]{2}\s?\d{9}\b", 0.85)],
                   ["tva", "numero tva", "n° tva", "vat"], "fr",
                   lambda t: tva.is_valid(t.replace(" ", ""))),
    ]


def german():
    return [
        recognizer("DE_PERSONALSTEUERNNUMMER", [("personalsteuernnummer_pattern",
                   r"\b\d{2}\s?\d{2}\s?\d{2}\s?\d{2}\s?\d{3}\b", 0.8)],
                   ["steuernummer", "steuer", "identifikation", "idnr", "tax"], "de",
                   not_all_same(r"(\d{2})\s?(\d{2})\s?(\d{2})\s?(\d{2})\s?(\d{3})")),
        recognizer("DE_IBAN", [("iban_de_pattern",
                   r"\bDE\d{2}\s?[A-Z0-9]{4}\s?\d{4}\s?\d{4}\s?\d{4}\s?[A-Z0-9]{2}\b", 0.9)],
                   ["iban", "konto", "banca", "bank", "account"], "de",
                   search(r"(DE)(\d{2})\s?([A-Z0-9]{4})\s?(\d{4})\s?(\d{4})\s?(\d{4})\s?([A-Z0-9]{2})")),
        recognizer("DE_KREDITOR_ID", [("kreditor_id_pattern",
                   r"\bDE\d{2}\s?[A-Z]{3}\s?\d{5}\s?\d{6}\b", 0.75)],
                   ["kreditor", "id", "sepa", "mandate"], "de",
                   search(r"(DE)(\d{2})\s?([A-Z]{3})\s?(\d{5})\s?(\d{6})")),
        recognizer("DE_USTIDNR", [("de_ustidnr_pattern", r"\bDE\s?\d{9}\b", 0.85)],
                   ["ust", "ust-idnr", "umsatzsteuer", "vat"], "de",
                   lambda t: de_vat.is_valid(t.replace(" ", ""))),
    ]


def spanish():
    return [
        recognizer("ES_NIE", [("nie_pattern", r"\b[XYZ]\d{7}[A-Z]\b|\b\d{8}[A-Z]\b", 0.8)],
                   ["nie", "identidad", "extranjero", "foreigner", "identity"], "es",
                   search(r"([XYZ])(\d{7})([A-Z])")),
        recognizer("ES_NIF", [("nif_pattern", r"\b\d{8}[A-Z]\b", 0.75)],
                   ["nif", "identidad", "fiscal", "taxpayer", "numero"], "es",
                   search(r"(\d{8})([A-Z])")),
        recognizer("ES_IBAN", [("iban_es_pattern",
                   r"\bES\d{2}\s?\d{4}\s?\d{4}\s?\d{4}\s?\d{4}\s?\d{4}\b", 0.9)],
                   ["iban", "cuenta", "banco", "bank", "account"], "es",
                   search(r"(ES)(\d{2})\s?(\d{4})\s?(\d{4})\s?(\d{4})\s?(\d{4})\s?(\d{4})")),
        recognizer("ES_CIF", [("es_cif_pattern", r"\b[ABCDEFGHJNPQRSUVW]\d{7}[0-9A-J]\b", 0.85)],
                   ["cif", "código de identificación fiscal"], "es", cif.is_valid),
        recognizer("ES_DNI", [("es_dni_pattern", r"\b\d{8}[A-Z]\b", 0.85)],
                   ["dni", "documento nacional"], "es", dni.is_valid),
    ]


RECOGNIZERS = {
    "it": lambda: italian() + generic("it"),
    "en": lambda: english() + generic("en"),
    "de": lambda: german() + generic("de"),
    "fr": lambda: french() + generic("fr"),
    "es": lambda: spanish() + generic("es"),
}

# Texts every language's recognizers read, besides its own corpus: the shapes of all languages,
# separators, Unicode digits and letters around matches.
PROBES = [
    "RSSMRA85T10A562S rssmra85t10a562s RSSMRA85T10A562A IT00743110157 00743110158",
    "IT60X0542811101000000123456 it60x0542811101000000123456 AB 123 CD ab123cd XAB123CD",
    "Corso Vittorio Emanuele II 18; vicolo dell'Orto 3/bis; Lungarno Corsini, 2",
    "0039 02 1234567 +39 333 1234567 tel+39 347-123-4567 06.6988.1234 3331234567890",
    "02 1234 5678, 011 561 8923; +39 06 9856 4345 (030/1234567) 0471 12 34 56 +39 0471 123456",
    "333/1234567 02-1234-5678 1+39 333 1234567 0112 3456 7890 02 12345678",
    "01.02.1979 03/04/2024 05-06-2024 2024/118 0123/2024 08.30-12.30 prot. 0012345",
    "UNCRITMMXXX DEUTDEFF500 BONIFICO TITOLARE NOTE ABCDXQFF uncritmm BCITITOM",
    "€ 1.234,56 - 1.234,56 € - 100 eur - $1,000.00 - 12,5€ - EUR 100 - 1234567 EUR - €1234",
    "CAP 20121, 00184 Roma; 123456 e 1234",
    "123-45-6789 123456789 1234567 666-12-3456 123-00-0000 A1234567 ABC12345 12-3456789",
    "AB 12 34 56 C ab123456c DA123456C GB 123 4567 89 GB123456789012 1234567890",
    "185057800608436 1 85 05 78 006 084 36 111111111111111 73282932000074 732 829 320 00074",
    "FR7630006000011234567890189 FR76 3000 6000 0112 3456 7890 189 FR40303265045 FR 40 303265045",
    "65929970489 65 92 99 70 489 33333333333 DE89 3704 0044 0532 0130 00 DE98ZZZ09999999999",
    "DE98 ZZZ 09999999999 DE136695976 DE 136695976 DE136695975 de89370400440532013000",
    "X1234567L x1234567l 12345678Z 12345678A ES9121000418450200051332 ES91 2100 0418 4502 0005 1332",
    "A58431545 A5843154E A58431548 K58431545 12345678z",
    "😀 RSSMRA85T10A562S, ١٢٣٤٥ 𝟏𝟐𝟑𝟒𝟓 ＩＴ00743110157 Straße 12345",
    "a\u00a0b 0039\u00a0333\u00a01234567 DE\u2009136695976 FR\t40303265045",
]


def results_for(lang, text):
    found = []
    for r in RECOGNIZERS[lang]():
        for res in r.analyze(text, [r.supported_entities[0]], None):
            found.append([res.entity_type, res.start, res.end, round(res.score, 6)])
    return sorted(found)


def main():
    out = {}
    for lang in RECOGNIZERS:
        corpus = json.loads((FIXTURES / f"{lang}.json").read_text(encoding="utf-8"))
        texts = [entry["text"] for entry in corpus] + PROBES
        out[lang] = [{"text": t, "results": results_for(lang, t)} for t in texts]
        print("%s: %d texts, %d results" % (lang, len(texts), sum(len(e["results"]) for e in out[lang])))
    blocks = []
    for lang, entries in out.items():
        lines = ",\n".join("  " + json.dumps(e, ensure_ascii=False) for e in entries)
        blocks.append(" %s: [\n%s\n ]" % (json.dumps(lang), lines))
    (FIXTURES / "oracle_matches.json").write_text("{\n" + ",\n".join(blocks) + "\n}\n",
                                                  encoding="utf-8")


if __name__ == "__main__":
    main()
