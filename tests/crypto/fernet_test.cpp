/*
 * Checks Fernet tokens, keys and URL-safe Base64 decoding against JSON vectors. Tokens with a
 * given time and IV are compared byte for byte; tokens from encrypt() differ on each call, so they
 * are checked by decrypting them and by reading their layout. Expected failures are marked by null
 * or false in the vectors.
 */
#include "crypto/fernet.h"

#include "base/errors.h"
#include "base/paths.h"
#include "crypto/urlsafe_base64.h"
#include "expect_error.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using crypto::Fernet;
using nlohmann::json;

namespace {

// The fixtures macro has to be a string literal, as it is joined to the next literal at compile
// time. Malformed JSON throws and fails the test.
json read_fixture(const QString &name) {
    const QString path = QStringLiteral(VELMORA_FIXTURES_DIR "/crypto/") + name;
    return json::parse(base::read_file_bytes(path).toStdString());
}

// Written by tools/make_fernet_vectors.py from Python's cryptography.
const json &vectors() {
    // Parsed on first use and then shared. On a const json, operator[] does not add a missing key
    // and reading one is undefined, so each case must carry the fields its test reads.
    static const json loaded = read_fixture("fernet_vectors.json");
    return loaded;
}

// get throws for anything but a string, so callers check for null before they convert.
QByteArray text(const json &value) { return QByteArray::fromStdString(value.get<std::string>()); }
QByteArray hex(const json &value) { return QByteArray::fromHex(text(value)); }

// An offset written in the text is honoured; a time without one would be read as local time.
std::uint64_t epoch_of(const json &iso_time) {
    return QDateTime::fromString(QString::fromStdString(iso_time.get<std::string>()), Qt::ISODate)
        .toSecsSinceEpoch();
}

// The cast keeps the byte even above 127: 200 is stored as the byte 0xC8 whether char is signed or
// not.
QByteArray iv_of(const json &byte_list) {
    QByteArray iv;
    for (const int byte : byte_list) iv.append(static_cast<char>(byte));
    return iv;
}

}  // namespace

TEST(Fernet, FixedTimeAndIvGiveTheTokensOfPython) {
    for (const json &c : vectors()["fixed_tokens"]) {
        const Fernet fernet(text(c["key"]));
        const QByteArray token = text(c["token"]);
        // With time and IV fixed nothing random is left, so the whole token must match.
        EXPECT_EQ(fernet.encrypt_at(hex(c["plaintext_hex"]), c["time"], hex(c["iv_hex"])), token);
        EXPECT_EQ(fernet.decrypt(token), hex(c["plaintext_hex"]));
    }
}

TEST(Fernet, PublishedVectorsGenerateAndVerify) {
    for (const json &c : read_fixture("fernet_published/generate.json")) {
        EXPECT_EQ(Fernet(text(c["secret"]))
                      .encrypt_at(text(c["src"]), epoch_of(c["now"]), iv_of(c["iv"])),
                  text(c["token"]));
    }
    for (const json &c : read_fixture("fernet_published/verify.json")) {
        // decrypt gets no maximum age, so a token with an old time stamp is still accepted.
        EXPECT_EQ(Fernet(text(c["secret"])).decrypt(text(c["token"])), text(c["src"]));
    }
}

TEST(Fernet, DecryptsRandomTokensOfPython) {
    for (const json &c : vectors()["python_tokens"]) {
        EXPECT_EQ(Fernet(text(c["key"])).decrypt(text(c["token"])), hex(c["plaintext_hex"]));
    }
}

// Damaged, foreign and hand-signed malformed tokens, with the outcome Python's library gives.
TEST(Fernet, DecryptAgreesWithPythonOnEveryCase) {
    for (const json &c : vectors()["decrypt_cases"]) {
        SCOPED_TRACE(c["desc"].get<std::string>());
        const Fernet fernet(text(c["key"]));
        // Null stands for a token that Python refuses. It is tested first because hex() would
        // throw on it.
        if (c["plaintext_hex"].is_null()) {
            const QString message = test_support::error_message<base::InvalidToken>(
                [&] { fernet.decrypt(text(c["token"])); });
            EXPECT_FALSE(message.isEmpty());
        } else {
            EXPECT_EQ(fernet.decrypt(text(c["token"])), hex(c["plaintext_hex"]));
        }
    }
}

TEST(Fernet, AcceptsTheKeysPythonAccepts) {
    for (const json &c : vectors()["key_cases"]) {
        SCOPED_TRACE(c["desc"].get<std::string>());
        if (c["valid"]) {
            EXPECT_NO_THROW(Fernet{text(c["key"])});
            continue;
        }
        // One message serves for each refused key, whatever is wrong with it.
        EXPECT_EQ(test_support::error_message<base::ValueError>([&] { Fernet{text(c["key"])}; }),
                  "Fernet key must be 32 url-safe base64-encoded bytes.");
    }
}

TEST(UrlsafeBase64, DecodesOddInputLikePython) {
    for (const json &c : vectors()["base64_cases"]) {
        const QByteArray input = hex(c["input_hex"]);
        // No value means refused input, which differs from an empty result. The input is stored as
        // hex so that it can hold bytes that are not valid JSON text.
        const std::optional<QByteArray> decoded = crypto::urlsafe_b64decode(input);
        if (c["output_hex"].is_null()) {
            EXPECT_FALSE(decoded) << input.toHex().toStdString();
        } else {
            ASSERT_TRUE(decoded) << input.toHex().toStdString();
            EXPECT_EQ(decoded->toHex(), text(c["output_hex"])) << input.toHex().toStdString();
        }
    }
}

TEST(Fernet, GeneratedKeysAndFreshTokens) {
    const QByteArray key = crypto::generate_key();
    // 32 bytes are 256 bits, which need 43 characters of 6 bits and one "=" to reach a multiple of
    // four.
    EXPECT_TRUE(
        QRegularExpression("^[A-Za-z0-9_-]{43}=$").match(QString::fromLatin1(key)).hasMatch())
        << key.toStdString();
    EXPECT_NE(crypto::generate_key(), key);

    const Fernet fernet(key);
    const QByteArray plaintext = QStringLiteral("Mario Rossi → 😀").toUtf8();
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const QByteArray token = fernet.encrypt(plaintext);
    const QByteArray again = fernet.encrypt(plaintext);
    EXPECT_NE(token, again);  // fresh IV each time
    EXPECT_EQ(fernet.decrypt(token), plaintext);
    EXPECT_EQ(fernet.decrypt(again), plaintext);
    EXPECT_EQ(fernet.decrypt(fernet.encrypt({})), QByteArray());

    const QByteArray raw = *crypto::urlsafe_b64decode(token);
    // Version byte, time, IV, ciphertext and HMAC add up to 89 bytes.
    ASSERT_EQ(raw.size(), 1 + 8 + 16 + 32 + 32);  // 21 bytes of plaintext pad to two blocks
    qint64 stamp = 0;
    // The time is big-endian and follows the version byte. Without the unsigned cast a byte above
    // 127 could be sign-extended and overwrite the higher bits.
    for (int i = 1; i <= 8; ++i) stamp = (stamp << 8) | static_cast<unsigned char>(raw[i]);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, QDateTime::currentSecsSinceEpoch());

    // Under another key the HMAC does not match.
    EXPECT_THROW(Fernet(crypto::generate_key()).decrypt(token), base::InvalidToken);
}

TEST(Fernet, RejectsAnIvOfTheWrongSize) {
    const Fernet fernet(crypto::generate_key());
    // CBC needs an IV as long as the 16-byte AES block.
    EXPECT_EQ(test_support::error_message<base::ValueError>(
                  [&] { fernet.encrypt_at("x", 0, QByteArray(8, 'a')); }),
              "Invalid IV size (8) for CBC.");
}
