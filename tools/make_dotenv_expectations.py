#!/usr/bin/env python3
"""Writes what python-dotenv makes of tests/fixtures/config/sample.env.

The C++ .env reader is compared with it. Needs python-dotenv (pip install python-dotenv).
"""
import json
import os
import pathlib

from dotenv import dotenv_values

FIXTURES = pathlib.Path(__file__).resolve().parent.parent / "tests" / "fixtures" / "config"
PRESET = {"DV_PRESET": "from env", "DV_PRESET_EMPTY": ""}


def main():
    for name in [n for n in os.environ if n.startswith("DV_")]:
        del os.environ[name]
    os.environ.update(PRESET)
    values = dotenv_values(FIXTURES / "sample.env")
    expected = {"environment": PRESET, "values": values}
    with open(FIXTURES / "sample.env.expected.json", "w", encoding="utf-8") as out:
        json.dump(expected, out, ensure_ascii=False, indent=2)
        out.write("\n")


if __name__ == "__main__":
    main()
