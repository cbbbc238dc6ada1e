#!/usr/bin/env python3
"""Writes tests/fixtures/core/session_vectors.json: session documents encrypted by Python's
cryptography Fernet, with the exact plaintext json.dumps gives, for the C++ session tests.

Usage: python3 tools/make_session_vectors.py   (needs the `cryptography` package)
"""
import json
import pathlib

from cryptography.fernet import Fernet

OUT = pathlib.Path(__file__).resolve().parent.parent / "tests/fixtures/core/session_vectors.json"

DOCUMENTS = [
    {
        "id": "A1B2C3D4",
        "created_at": "2024-03-05T10:20:30.123456",
        "mappings": [
            {"entity_type": "PERSON", "original": "Niccolò Ünal", "alias": "Luca Bianchi"},
            {"entity_type": "PERSON", "original": "Anna \"la\" Rossi", "alias": "Luca Bianchi (2)"},
            {"entity_type": "LOCATION", "original": "C:\\Roma\\via\tdel Corso\n12",
             "alias": "Città\u2028😀\x01\x7f"},
            {"entity_type": "FORCED", "original": "segreto", "alias": ""},
        ],
    },
    {"id": "lower-id", "created_at": "2023-12-31T23:59:59", "mappings": []},
]


def main():
    key = Fernet.generate_key()
    fernet = Fernet(key)
    vectors = []
    for document in DOCUMENTS:
        plaintext = json.dumps(document, ensure_ascii=False).encode("utf-8")
        vectors.append({
            "document": document,
            "plaintext": plaintext.decode("utf-8"),
            "token": fernet.encrypt(plaintext).decode("ascii"),
        })
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_text(json.dumps({"key": key.decode("ascii"), "vectors": vectors},
                              ensure_ascii=False, indent=2) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
