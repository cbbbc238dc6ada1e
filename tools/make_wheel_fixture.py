#!/usr/bin/env python3
"""Writes tests/fixtures/nlp/wheels/xx_zip64-0.0.1-py3-none-any.whl: a small archive in the
layout of a pipeline wheel whose entries all carry ZIP64 records, as the large (lg) wheels do.

Run with any Python 3: python3 tools/make_wheel_fixture.py
"""
import pathlib
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
FIXTURES = ROOT / "tests" / "fixtures" / "nlp"
OUT = FIXTURES / "wheels" / "xx_zip64-0.0.1-py3-none-any.whl"
META = '{"lang": "xx", "name": "zip64", "version": "0.0.1"}\n'


def main():
    OUT.parent.mkdir(parents=True, exist_ok=True)
    files = {
        "xx_zip64/__init__.py": b"",
        "xx_zip64/meta.json": META.encode(),
        "xx_zip64/xx_zip64-0.0.1/meta.json": META.encode(),
        "xx_zip64/xx_zip64-0.0.1/config.cfg": b"[nlp]\nlang = \"xx\"\n",
        "xx_zip64/xx_zip64-0.0.1/tokenizer": (FIXTURES / "tokenizers" / "edge" / "tokenizer").read_bytes(),
        "xx_zip64-0.0.1.dist-info/METADATA": b"Name: xx_zip64\n",
    }
    with zipfile.ZipFile(OUT, "w", compression=zipfile.ZIP_DEFLATED) as archive:
        for name, data in files.items():
            with archive.open(name, "w", force_zip64=True) as entry:
                entry.write(data)
    print(f"{OUT}: {OUT.stat().st_size} bytes")


if __name__ == "__main__":
    main()
