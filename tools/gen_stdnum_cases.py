#!/usr/bin/env python3
"""Writes tests/fixtures/stdnum/cases.json: inputs for each check-digit module with the verdict
of python-stdnum's is_valid (pip install python-stdnum, or Debian's python3-stdnum).

The inputs are generated valid numbers and variants of them (one wrong character, wrong length,
separators, lower case, look-alike Unicode characters); the expected verdict is always what
python-stdnum answers, never what the generator meant."""

import json
import pathlib
import random
import re
import string

from stdnum import bic, iban
from stdnum.de import vat as de_vat
from stdnum.es import cif as es_cif
from stdnum.es import dni as es_dni
from stdnum.es import nie as es_nie
from stdnum.fr import tva as fr_tva
from stdnum.it import codicefiscale, iva
from stdnum import luhn
from stdnum.iso7064 import mod_11_10

OUT = pathlib.Path(__file__).resolve().parent.parent / "tests/fixtures/stdnum/cases.json"
rng = random.Random(20261221)
DIGITS = string.digits
CAPS = string.ascii_uppercase


def pick(chars, n):
    return "".join(rng.choice(chars) for _ in range(n))


def change_one(s, alphabet):
    """s with one character replaced by another of the alphabet."""
    positions = [i for i, c in enumerate(s) if c in alphabet]
    i = rng.choice(positions)
    c = rng.choice([a for a in alphabet if a != s[i]])
    return s[:i] + c + s[i + 1:]


def fullwidth(s):
    return "".join(chr(0xFF10 + int(c)) if c.isdigit() else c for c in s)


def variants(valid, alphabet):
    """The usual mistakes and writings of one valid number."""
    return [
        valid,
        valid.lower(),
        " %s " % valid,
        change_one(valid, alphabet),
        valid[:-1],
        valid + rng.choice(DIGITS),
        "-".join(valid[i:i + 4] for i in range(0, len(valid), 4)),
        "\u2013".join(valid[i:i + 4] for i in range(0, len(valid), 4)),
        "\u2009".join(valid[i:i + 4] for i in range(0, len(valid), 4)),
        fullwidth(valid),
    ]


def codicefiscale_cases():
    omocodia = "LMNPQRSTUV"
    cases = ["RCCMNL83S18D969H", "rccmnl83s18d969h", "RCCMNL83S18D969A", "00743110157",
             "RCCMNL83S30B969H", "", "RCCMNL83S18D96"]
    for _ in range(60):
        year, day = rng.randrange(100), rng.randrange(1, 32) + rng.choice([0, 40])
        month = rng.choice("ABCDEHLMPRST")
        digits = "%02d%s%02d%s%03d" % (year, month, day, rng.choice(CAPS), rng.randrange(1000))
        # Replace some digits by their omocodia letters, as the revenue agency does for clashes.
        digits = "".join(omocodia[int(c)] if c.isdigit() and rng.random() < 0.2 else c
                         for c in digits)
        body = pick(CAPS, 6) + digits
        code = body + codicefiscale.calc_check_digit(body)
        cases += [code, change_one(code, CAPS), code.lower(), " ".join([code[:6], code[6:]])]
    return cases


def valid_iva():
    body = "%07d" % rng.randrange(1, 10 ** 7) + rng.choice(["%03d" % rng.randrange(1, 101),
                                                           "120", "121", "888", "999"])
    return body + luhn.calc_check_digit(body)


def iva_cases():
    cases = ["00743110157", "IT00743110157", "it 007 4311 0157", "00000000000", "00743112007",
             "0074311015A"]
    for _ in range(40):
        v = valid_iva()
        cases += variants(v, DIGITS) + ["IT" + v, v[:7] + "%03d" % rng.randrange(101, 1000) + v[10]]
    return cases


def iban_structures():
    for line in pathlib.Path(iban.__file__).with_name("iban.dat").read_text().splitlines():
        m = re.match(r'([A-Z]{2}) .*bban="([^"]*)"', line)
        if m:
            yield m.group(1), m.group(2)


def random_bban(structure):
    classes = {"n": DIGITS, "a": CAPS, "c": CAPS + DIGITS}
    return "".join(pick(classes[cls], int(n)) for n, cls in re.findall(r"(\d+)!([nac])", structure))


def iban_cases():
    cases = ["IT60X0542811101000000123456", "GB82WEST12345698765432", "DE89370400440532013000",
             "XX89370400440532013000", "IT60 X054 2811 1010 0000 0123 456", "IT60X05428111010",
             ""]
    for country, structure in iban_structures():
        if country in ("BE", "ES", "ME", "NO"):
            continue  # python-stdnum adds national checks for these; ours checks the registry only
        for _ in range(2):
            bban = random_bban(structure)
            v = country + iban.calc_check_digits(country + "00" + bban) + bban
            cases += variants(v, DIGITS)
            cases.append(v[:2] + v[3] + v[2] + v[4:])
    return cases


def bic_cases():
    cases = ["UNCRITMMXXX", "DEUTDEFF500", "DEUTDEFF", "uncritmm", "BCITITOM", "DEUTDEFF50",
             "DEUT DE FF", "1NCRITMM", "UNCRIT", "BONIFICO", "POPOLAZIONE", "TITOLARE"]
    cases += ["DEUT%s%sFF" % (a, b) for a in CAPS for b in CAPS]
    for _ in range(20):
        cases.append(pick(CAPS, 4) + pick(CAPS, 2) + pick(CAPS + DIGITS, 2) + pick(CAPS + DIGITS, 3))
    return cases


def fr_tva_cases():
    alphabet = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ"
    cases = ["FR40303265045", "40303265045", "FR 40 303 265 045", "FR40303265046",
             "FR23000047372", "FRIO303265045", "FR4O303265045"]
    for _ in range(30):
        siren = "%08d" % rng.randrange(10 ** 8)
        siren += luhn.calc_check_digit(siren)
        key = "%02d" % ((int(siren) * 100 + 12) % 97)
        cases += variants("FR" + key + siren, DIGITS)
        # A key in the letter scheme: the first pair that python-stdnum accepts.
        letter_keys = [a + b for a in alphabet for b in alphabet
                       if not (a + b).isdigit() and fr_tva.is_valid(a + b + siren)]
        cases += [letter_keys[0] + siren, letter_keys[0].lower() + siren,
                  letter_keys[0][::-1] + siren]
    return cases


def de_vat_cases():
    cases = ["DE136695976", "136695976", "DE 136 695 976", "DE136695977", "DE036695976",
             "de136695976", "DE13669597"]
    for _ in range(40):
        body = str(rng.randrange(1, 10)) + pick(DIGITS, 7)
        cases += variants("DE" + body + mod_11_10.calc_check_digit(body), DIGITS)
    return cases


def es_dni_cases():
    cases = ["54362315K", "54362315-K", "54362315Z", "54362315", "X5436231K", "5436231K5"]
    for _ in range(40):
        digits = pick(DIGITS, 8)
        v = digits + es_dni.calc_check_digit(digits)
        cases += variants(v, DIGITS) + [digits + change_one(v[-1], CAPS)]
    return cases


def es_nie_cases():
    cases = ["X2482300W", "X-2482300-W", "x2482300w", "X2482300A", "Y2482300W", "W2482300W",
             "X248230W", "02482300W", "X24823000W", ""]
    for _ in range(40):
        body = rng.choice("XYZ") + pick(DIGITS, 7)
        v = body + es_nie.calc_check_digit(body)
        cases += variants(v, DIGITS) + [body + change_one(v[-1], CAPS),
                                        rng.choice("ABCW") + v[1:]]
    return cases


def es_cif_cases():
    cases = ["A13585625", "J99216582", "J99216583", "M12345674", "K1234567A", "A1234567"]
    for _ in range(40):
        body = rng.choice("ABCDEFGHJNPQRSUVWIKLMOTXYZ") + pick(DIGITS, 7)
        number, letter = es_cif.calc_check_digits(body)
        v = body + rng.choice([number, letter])
        cases += variants(v, DIGITS) + [body + rng.choice("KLMNOPQRSTUVWXYZ")]
    return cases


def main():
    modules = {
        "it_codicefiscale": (codicefiscale, codicefiscale_cases()),
        "it_iva": (iva, iva_cases()),
        "iban": (iban, iban_cases()),
        "bic": (bic, bic_cases()),
        "fr_tva": (fr_tva, fr_tva_cases()),
        "de_vat": (de_vat, de_vat_cases()),
        "es_dni": (es_dni, es_dni_cases()),
        "es_cif": (es_cif, es_cif_cases()),
        "es_nie": (es_nie, es_nie_cases()),
    }
    out = {}
    for name, (module, cases) in modules.items():
        unique = list(dict.fromkeys(cases))
        out[name] = [[case, module.is_valid(case)] for case in unique]
        valid = sum(v for _, v in out[name])
        print("%-17s %4d cases, %4d valid" % (name, len(unique), valid))
    OUT.parent.mkdir(parents=True, exist_ok=True)
    # One case per line keeps the file readable and its diffs small.
    blocks = []
    for name, cases in out.items():
        lines = ",\n".join("  " + json.dumps(case, ensure_ascii=False) for case in cases)
        blocks.append(" %s: [\n%s\n ]" % (json.dumps(name), lines))
    OUT.write_text("{\n" + ",\n".join(blocks) + "\n}\n", encoding="utf-8")


if __name__ == "__main__":
    main()
