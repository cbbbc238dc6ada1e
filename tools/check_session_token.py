#!/usr/bin/env python3
"""Decrypts a session file with Python's cryptography Fernet and prints the plaintext bytes
to standard output. The C++ tests run it to prove that Python reads Velmora's session files.

Usage: python3 tools/check_session_token.py KEY_FILE SESSION_FILE
Exit status 3 when the `cryptography` package is missing.
"""
import sys

try:
    from cryptography.fernet import Fernet
except ImportError:
    sys.exit(3)


def main():
    with open(sys.argv[1], "rb") as key_file, open(sys.argv[2], "rb") as session_file:
        key, token = key_file.read(), session_file.read()
    sys.stdout.buffer.write(Fernet(key).decrypt(token))


if __name__ == "__main__":
    main()
