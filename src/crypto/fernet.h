#pragma once

// Fernet tokens (version 0x80): AES-128-CBC with PKCS#7 padding, HMAC-SHA256 over version,
// timestamp, IV and ciphertext, url-safe base64 with padding. Tokens are interchangeable with
// those of Python's cryptography.fernet.

#include <QByteArray>

#include <array>
#include <cstdint>

namespace crypto {

// A new key: 32 bytes from the operating system's random source, url-safe base64 (44 bytes).
QByteArray generate_key();

class Fernet {
public:
    // Throws base::ValueError unless the key decodes (as Python decodes it) to 32 bytes.
    explicit Fernet(const QByteArray &key);
    ~Fernet();
    Fernet(const Fernet &) = default;
    Fernet &operator=(const Fernet &) = default;

    // A token with the current time and a fresh random IV.
    QByteArray encrypt(const QByteArray &data) const;
    // Any well-formed, authentic token, whatever its age. Throws base::InvalidToken for
    // everything else.
    QByteArray decrypt(const QByteArray &token) const;

    // encrypt with a given time (seconds since 1970) and 16-byte IV, for reproducible tokens.
    // Throws base::ValueError for an IV of another size.
    QByteArray encrypt_at(const QByteArray &data, std::uint64_t time, const QByteArray &iv) const;

private:
    std::array<unsigned char, 16> signing_key_{};
    std::array<unsigned char, 16> encryption_key_{};
};

}  // namespace crypto
