/*
 * Builds and opens authenticated, encrypted tokens. The constructor splits the decoded key into a
 * signing half and an encryption half, which the other methods only read. encrypt supplies the
 * time and a random IV to encrypt_at, which encrypts, signs the whole body and encodes it. decrypt
 * goes the other way, checking size, version and signature before it decrypts, and answers each
 * kind of bad token with the same exception.
 */
#include "crypto/fernet.h"

#include "base/errors.h"
#include "crypto/urlsafe_base64.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace crypto {
namespace {

constexpr char kVersion = '\x80';
constexpr int kBlockSize = 16;
constexpr int kTagSize = 32;
// 1 + 8 + 16 = 25 bytes stand before the ciphertext.
constexpr int kHeaderSize = 1 + 8 + kBlockSize;  // version, timestamp, IV

[[noreturn]] void invalid_token() {
    throw base::InvalidToken(QStringLiteral(
        "Invalid token: the key is not the one it was made with, or the token was changed or cut "
        "short"));
}

QByteArray random_bytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    // Each byte takes the low eight bits of a fresh number from the system's generator.
    for (char &byte : bytes) byte = static_cast<char>(QRandomGenerator::system()->generate());
    return bytes;
}

const unsigned char *bytes_of(const QByteArray &data) {
    return reinterpret_cast<const unsigned char *>(data.constData());
}

QByteArray hmac_sha256(const std::array<unsigned char, 16> &key, const QByteArray &data) {
    QByteArray tag(kTagSize, Qt::Uninitialized);
    unsigned int length = 0;
    // HMAC answers null on failure. The length test guards the fixed kTagSize that decrypt relies
    // on when it cuts the tag off.
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), bytes_of(data),
              static_cast<std::size_t>(data.size()), reinterpret_cast<unsigned char *>(tag.data()),
              &length) ||
        length != kTagSize) {
        throw base::RuntimeError(QStringLiteral("HMAC-SHA256 failed"));
    }
    return tag;
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

// AES-128-CBC with PKCS#7 padding; no value when decryption finds a bad final block.
std::optional<QByteArray> aes_cbc(bool encrypt, const std::array<unsigned char, 16> &key,
                                  const QByteArray &iv, const QByteArray &input) {
    const std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context || !EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.data(),
                                       bytes_of(iv), encrypt ? 1 : 0)) {
        throw base::RuntimeError(QStringLiteral("AES-128-CBC is not available"));
    }
    // Padding adds 1 to 16 bytes, so an input of 16 bytes encrypts to 32. One spare block is
    // enough for both directions.
    QByteArray output(input.size() + kBlockSize, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(output.data());
    int written = 0;
    int final_written = 0;
    if (!EVP_CipherUpdate(context.get(), out, &written, bytes_of(input),
                          static_cast<int>(input.size())) ||
        !EVP_CipherFinal_ex(context.get(), out + written, &final_written)) {
        // A failure while encrypting is the library's and throws. While decrypting it means bad
        // input, which is left to the caller to report.
        if (encrypt) throw base::RuntimeError(QStringLiteral("AES-128-CBC encryption failed"));
        return std::nullopt;
    }
    // The buffer was sized for the worst case, so the unused, uninitialised end is cut off.
    output.resize(written + final_written);
    return output;
}

QByteArray big_endian(std::uint64_t value) {
    QByteArray bytes(8, '\0');
    // Fills from the last byte backwards while shifting the value down: 258 ends in the bytes 1
    // and 2.
    for (int i = 7; i >= 0; --i, value >>= 8) bytes[i] = static_cast<char>(value & 0xff);
    return bytes;
}

}  // namespace

QByteArray generate_key() { return urlsafe_b64encode(random_bytes(32)); }

Fernet::Fernet(const QByteArray &key) {
    std::optional<QByteArray> raw = urlsafe_b64decode(key);
    if (!raw || raw->size() != 32) {
        throw base::ValueError(
            QStringLiteral("Fernet key must be 32 url-safe base64-encoded bytes."));
    }
    // Bytes 0 to 15 sign and bytes 16 to 31 encrypt. Swapping the halves would make existing
    // tokens unreadable.
    std::copy_n(bytes_of(*raw), 16, signing_key_.begin());
    std::copy_n(bytes_of(*raw) + 16, 16, encryption_key_.begin());
    // Wipes the decoded key before its buffer is released. Unlike a plain memset, OPENSSL_cleanse
    // is not optimised away.
    OPENSSL_cleanse(raw->data(), static_cast<std::size_t>(raw->size()));
}

Fernet::~Fernet() {
    OPENSSL_cleanse(signing_key_.data(), signing_key_.size());
    OPENSSL_cleanse(encryption_key_.data(), encryption_key_.size());
}

QByteArray Fernet::encrypt(const QByteArray &data) const {
    const auto now = static_cast<std::uint64_t>(QDateTime::currentSecsSinceEpoch());
    return encrypt_at(data, now, random_bytes(kBlockSize));
}

QByteArray Fernet::encrypt_at(const QByteArray &data, std::uint64_t time,
                              const QByteArray &iv) const {
    if (iv.size() != kBlockSize) {
        throw base::ValueError(QStringLiteral("Invalid IV size (%1) for CBC.").arg(iv.size()));
    }
    // The optional can be dereferenced unchecked because aes_cbc throws instead of answering no
    // value when it encrypts.
    QByteArray body = kVersion + big_endian(time) + iv + *aes_cbc(true, encryption_key_, iv, data);
    // The tag covers everything before it, so it is computed once the body is complete.
    body += hmac_sha256(signing_key_, body);
    return urlsafe_b64encode(body);
}

QByteArray Fernet::decrypt(const QByteArray &token) const {
    // At least 25 + 16 + 32 = 73 bytes are required. The size is tested before at(0), which needs
    // a byte to read.
    const std::optional<QByteArray> data = urlsafe_b64decode(token);
    // The smallest authentic token holds one block of ciphertext (padding alone).
    if (!data || data->size() < kHeaderSize + kBlockSize + kTagSize || data->at(0) != kVersion) {
        invalid_token();
    }
    const QByteArray signed_part = data->left(data->size() - kTagSize);
    const QByteArray expected = hmac_sha256(signing_key_, signed_part);
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not show how
    // much of a tag matched. The check comes before decryption, so altered ciphertext never
    // reaches the cipher.
    if (CRYPTO_memcmp(expected.constData(), data->constData() + signed_part.size(), kTagSize) !=
        0) {
        invalid_token();
    }
    // The IV starts at 9, after the version byte and the eight bytes of the time. In a token of 73
    // bytes the signed part has 41, which leaves 16 of ciphertext.
    const std::optional<QByteArray> plaintext =
        aes_cbc(false, encryption_key_, data->mid(9, kBlockSize), signed_part.mid(kHeaderSize));
    if (!plaintext) invalid_token();
    return *plaintext;
}

}  // namespace crypto
