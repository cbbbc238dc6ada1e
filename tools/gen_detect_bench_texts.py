#!/usr/bin/env python3
"""Writes the texts bench/detect_bench times: Italian letters and customer records with names,
addresses, amounts, phone numbers, IBANs, e-mail addresses and dates, in four sizes.

The same files every time (a fixed seed, no outside data), so that figures from different runs
and machines time the same work.

Usage: gen_detect_bench_texts.py --out DIR   (writes it_10kb.txt ... it_10mb.txt)
"""

import argparse
import pathlib
import random

SIZES = {"10kb": 10_000, "100kb": 100_000, "1mb": 1_000_000, "10mb": 10_000_000}

FIRST = ["Mario", "Giulia", "Luca", "Francesca", "Marco", "Chiara", "Alessandro", "Sara",
         "Giuseppe", "Elena", "Andrea", "Valentina", "Roberto", "Federica", "Stefano", "Paola"]
LAST = ["Rossi", "Bianchi", "Ferrari", "Esposito", "Romano", "Colombo", "Ricci", "Marino",
        "Greco", "Bruno", "Gallo", "Conti", "De Luca", "Mancini", "Costa", "Giordano"]
STREETS = ["Via Garibaldi", "Via Roma", "Corso Vittorio Emanuele", "Piazza del Duomo",
           "Viale Monza", "Via Mazzini", "Largo Augusto", "Via dei Mille", "Corso Buenos Aires",
           "Via Nazionale"]
CITIES = [("Milano", "20121", "02"), ("Roma", "00184", "06"), ("Torino", "10121", "011"),
          ("Napoli", "80133", "081"), ("Bologna", "40121", "051"), ("Firenze", "50122", "055")]
MONTHS = ["gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto",
          "settembre", "ottobre", "novembre", "dicembre"]
SUBJECTS = ["il rinnovo del contratto di fornitura", "il saldo della fattura di marzo",
            "la richiesta di rimborso presentata", "l'aggiornamento dei dati anagrafici",
            "la pratica di finanziamento in corso"]
DOMAINS = ["example.it", "posta.example.com", "studio-legale.example.org"]


def iban(rng):
    """An Italian IBAN with valid check digits, grouped by four."""
    bban = rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + "".join(
        rng.choice("0123456789") for _ in range(22))
    digits = "".join(str(int(c, 36)) for c in bban + "IT00")
    code = f"IT{98 - int(digits) % 97:02d}{bban}"
    return " ".join(code[i:i + 4] for i in range(0, len(code), 4))


def amount(rng):
    euros = rng.randint(10, 250_000)
    grouped = f"{euros:,}".replace(",", ".")
    cents = rng.randint(0, 99)
    return rng.choice([f"€ {grouped},{cents:02d}", f"{grouped},{cents:02d} EUR"])


def phone(rng, prefix):
    if rng.random() < 0.5:
        return f"+39 3{rng.randint(20, 49)} {rng.randint(100, 999)} {rng.randint(1000, 9999)}"
    return f"{prefix} {rng.randint(1000, 9999)} {rng.randint(1000, 9999)}"


def person(rng):
    return f"{rng.choice(FIRST)} {rng.choice(LAST)}"


def email(name, rng):
    return name.lower().replace(" ", ".").replace("'", "") + "@" + rng.choice(DOMAINS)


def date(rng):
    return f"{rng.randint(1, 28)} {rng.choice(MONTHS)} {rng.randint(2019, 2025)}"


def letter(rng):
    city, cap, prefix = rng.choice(CITIES)
    to, sender = person(rng), person(rng)
    return (
        f"{city}, {date(rng)}\n\n"
        f"Gentile {to},\n"
        f"{rng.choice(STREETS)} {rng.randint(1, 200)}, {cap} {city}\n\n"
        f"con la presente Le scriviamo riguardo a {rng.choice(SUBJECTS)}. L'importo di "
        f"{amount(rng)} sarà addebitato sul conto IBAN {iban(rng)} entro il {date(rng)}. "
        f"Per qualsiasi chiarimento può contattare il nostro ufficio al numero "
        f"{phone(rng, prefix)} oppure scrivere a {email(sender, rng)}.\n\n"
        f"Cordiali saluti,\n{sender}\nUfficio Amministrazione\n\n")


def record(rng):
    city, cap, prefix = rng.choice(CITIES)
    name = person(rng)
    return (
        f"Cliente: {name}; Indirizzo: {rng.choice(STREETS)} {rng.randint(1, 200)}, {cap} {city}; "
        f"Tel.: {phone(rng, prefix)}; Importo: {amount(rng)}; IBAN: {iban(rng)}\n")


def text_of_size(size, seed):
    rng = random.Random(seed)
    parts, length = [], 0
    while length < size:
        part = letter(rng) if rng.random() < 0.4 else record(rng)
        parts.append(part)
        length += len(part.encode("utf-8"))
    return "".join(parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, type=pathlib.Path)
    args = parser.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)
    for label, size in SIZES.items():
        (args.out / f"it_{label}.txt").write_text(text_of_size(size, seed=2024), encoding="utf-8")


if __name__ == "__main__":
    main()
