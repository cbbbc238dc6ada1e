#!/usr/bin/env python3
"""Writes tests/fixtures/crypto/fernet_vectors.json with Python's `cryptography` Fernet as oracle.

Every expected result in the file is what the Python library answers: tokens made with fixed
time and IV, tokens of its own random encrypt, the outcome of decrypting valid, damaged and
hand-made tokens (null plaintext = InvalidToken), which key texts it accepts, and how its
url-safe base64 decoder treats odd input. The public Fernet test vectors in
tests/fixtures/crypto/fernet_published/ are decrypted too. Run with a Python that has cryptography
(pip install cryptography, or Debian's /usr/bin/python3 with python3-cryptography).
"""

import base64
import binascii
import hashlib
import hmac
import json
import pathlib
import random
import struct

import cryptography
from cryptography.fernet import Fernet, InvalidToken
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

FIXTURES = pathlib.Path(__file__).resolve().parent.parent / "tests" / "fixtures" / "crypto"
# The key of the published Fernet test vectors.
PUBLISHED_KEY = "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4="
# Fixed keys, so that the file is reproducible; two of them carry '-' and '_'.
KEYS = [PUBLISHED_KEY,
        *(base64.urlsafe_b64encode(hashlib.sha256(seed).digest()).decode()
          for seed in (b"velmora key 1", b"velmora key 2")),
        base64.urlsafe_b64encode(bytes(32)).decode(),
        base64.urlsafe_b64encode(bytes([0xFF] * 32)).decode()]

PLAINTEXTS = [
    b"",
    b"hello",
    "Città di Müller – ß 😀 «quoted» \"x\" \\ \n".encode("utf-8"),
    b"0123456789abcde",    # one byte short of a block
    b"0123456789abcdef",   # exactly one block: a whole block of padding follows
    b"0123456789abcdefg",  # one byte over
    bytes(range(256)),
    ('{"id": "1A2B3C4D", "created_at": "2024-03-05T14:07:09.123456", "mappings": '
     '[{"entity_type": "PERSON", "original": "Mario Rossi", "alias": "Luca Bianchi"}]}')
    .encode("utf-8"),
    b"x" * 1000,
]

TIMES = [0, 1, 499162800, 1700000000, 2**32 + 5, 2**63 - 1]


def split_key(key):
    raw = base64.urlsafe_b64decode(key)
    return raw[:16], raw[16:]


def signed_token(key, body):
    """A token with a correct HMAC over any body, to reach the checks behind the signature."""
    signing, _ = split_key(key)
    return base64.urlsafe_b64encode(body + hmac.new(signing, body, hashlib.sha256).digest())


def cbc(key, iv, data):
    _, encryption = split_key(key)
    encryptor = Cipher(algorithms.AES(encryption), modes.CBC(iv)).encryptor()
    return encryptor.update(data) + encryptor.finalize()


def outcome(key, token):
    """The plaintext as hex, or None for InvalidToken; other exceptions are recorded by name."""
    try:
        return {"plaintext_hex": Fernet(key).decrypt(token).hex()}
    except InvalidToken:
        return {"plaintext_hex": None}
    except ValueError as error:  # cryptography lets a few malformed tokens through as ValueError
        return {"plaintext_hex": None, "python_raises": type(error).__name__}


def fixed_tokens():
    cases = []
    for k, key in enumerate(KEYS[:3]):
        for p, plaintext in enumerate(PLAINTEXTS):
            when = TIMES[(k + p) % len(TIMES)]
            iv = bytes((k * 31 + p * 7 + i) % 256 for i in range(16))
            token = Fernet(key)._encrypt_from_parts(plaintext, when, iv)
            cases.append({"key": key, "time": when, "iv_hex": iv.hex(),
                          "plaintext_hex": plaintext.hex(), "token": token.decode()})
    return cases


def python_tokens():
    return [{"key": key, "plaintext_hex": plaintext.hex(),
             "token": Fernet(key).encrypt(plaintext).decode()}
            for key in KEYS for plaintext in PLAINTEXTS[:3]]


def decrypt_cases():
    key, other = KEYS[0], KEYS[1]
    token = Fernet(key)._encrypt_from_parts(b"secret session", 1700000000, bytes(range(16)))
    text = token.decode()
    iv = bytes(16)
    header = b"\x80" + struct.pack(">Q", 1700000000) + iv
    flip = lambda s, i: s[:i] + ("B" if s[i] != "B" else "C") + s[i + 1:]
    tokens = [
        ("valid", text),
        ("wrong key", Fernet(other)._encrypt_from_parts(b"secret session", 1, iv).decode()),
        ("changed version byte", flip(text, 0)),
        ("changed timestamp", flip(text, 5)),
        ("changed IV", flip(text, 15)),
        ("changed ciphertext", flip(text, 40)),
        ("changed tag", flip(text, len(text) - 5)),
        ("cut short by four characters", text[:-4]),
        ("cut to twenty characters", text[:20]),
        ("empty", ""),
        ("padding removed", text.rstrip("=")),
        ("trailing line feed", text + "\n"),
        ("blanks inside", text[:10] + " \t" + text[10:]),
        ("standard alphabet", text.replace("-", "+").replace("_", "/")),
        ("not base64 at all", "%%%%"),
        ("signed, version 0x81", signed_token(key, b"\x81" + header[1:] + cbc(key, iv, b"A" * 16))),
        ("signed, bad padding", signed_token(key, header + cbc(key, iv, b"A" * 16))),
        ("signed, ciphertext not whole blocks", signed_token(key, header + b"B" * 20)),
        ("signed, no ciphertext", signed_token(key, header)),
        ("signed, IV cut short", signed_token(key, header[:20])),
        ("signed, timestamp only", signed_token(key, header[:9])),
        ("far future timestamp", Fernet(key)._encrypt_from_parts(b"later", 2**40, iv).decode()),
    ]
    cases = []
    for desc, case_token in tokens:
        case_token = case_token.decode() if isinstance(case_token, bytes) else case_token
        cases.append({"desc": desc, "key": key, "token": case_token, **outcome(key, case_token)})
    for entry in json.loads((FIXTURES / "fernet_published" / "invalid.json").read_text()):
        cases.append({"desc": "published invalid vector: " + entry["desc"], "key": entry["secret"],
                      "token": entry["token"], **outcome(entry["secret"], entry["token"])})
    return cases


def key_cases():
    raw = base64.urlsafe_b64decode(PUBLISHED_KEY)
    texts = [
        ("valid", PUBLISHED_KEY),
        ("trailing line feed", PUBLISHED_KEY + "\n"),
        ("line break inside", PUBLISHED_KEY[:22] + "\r\n" + PUBLISHED_KEY[22:]),
        ("standard alphabet", base64.b64encode(raw).decode()),
        ("padding removed", PUBLISHED_KEY.rstrip("=")),
        ("empty", ""),
        ("31 bytes", base64.urlsafe_b64encode(raw[:31]).decode()),
        ("33 bytes", base64.urlsafe_b64encode(raw + b"x").decode()),
        ("64 bytes", base64.urlsafe_b64encode(raw + raw).decode()),
        ("junk inside", PUBLISHED_KEY[:5] + "!*" + PUBLISHED_KEY[5:]),
        ("text after padding", PUBLISHED_KEY + "AAAA"),
        ("raw 32 bytes", "0123456789abcdef0123456789abcdef"),
    ]
    cases = []
    for desc, text in texts:
        try:
            Fernet(text)
            valid = True
        except ValueError:
            valid = False
        cases.append({"desc": desc, "key": text, "valid": valid})
    return cases


def base64_cases():
    inputs = [b"", b"=", b"==", b"A", b"AA", b"AA=", b"AA==", b"AAA", b"AAA=", b"AAAA", b"AAAA=",
              b"AA==AA", b"A=A=", b"QQ==trailing", b"Q=Q=", b"\nQUJD\n", b"QUJD\x00", b"QU JD",
              b"+/+/", b"-_-_", b"QUJDRA", b"QUJDRA=", b"QUJDRA==", b"QUJDRA===", b"=QUJD",
              b"Q===", b"QQ=", b"QUI=", b"QUI==", b"QUJ", b"QR==", b"\xc3\xa9QUJD", b"QUJ=D"]
    rng = random.Random(20240305)
    alphabet = b"AQgw09+/-_= \n!%\xff"
    for _ in range(300):
        inputs.append(bytes(rng.choice(alphabet) for _ in range(rng.randint(0, 14))))
    cases = []
    for data in inputs:
        try:
            output = base64.urlsafe_b64decode(data).hex()
        except binascii.Error:
            output = None
        cases.append({"input_hex": data.hex(), "output_hex": output})
    return cases


def main():
    vectors = {
        "oracle": f"cryptography {cryptography.__version__}",
        "fixed_tokens": fixed_tokens(),
        "python_tokens": python_tokens(),
        "decrypt_cases": decrypt_cases(),
        "key_cases": key_cases(),
        "base64_cases": base64_cases(),
    }
    (FIXTURES / "fernet_vectors.json").write_text(json.dumps(vectors, indent=1) + "\n")


if __name__ == "__main__":
    main()
