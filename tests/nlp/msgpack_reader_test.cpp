/*
 * Checks the msgpack decoder on hand-built bytes, on malformed input and on fuzzed data. The first
 * two tests call parse directly and look at the decoded values or the error text. The last goes
 * through ThincModel::parse, so it also covers the code that turns decoded values into a model.
 */
#include "nlp/msgpack_reader.h"

#include "base/errors.h"
#include "expect_error.h"
#include "nlp/thinc_model.h"

#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace nlp::msgpack {
namespace {

// Builds the string byte by byte, because the data holds zero bytes that would end a C string
// literal passed as a pointer.
std::string bytes(std::initializer_list<int> list) {
    std::string out;
    for (int b : list) out.push_back(static_cast<char>(b));
    return out;
}

TEST(MsgpackReader, DecodesEveryFormatSpacyFilesUse) {
    // {"a": [1, -1, 300, -200, 2^64-1, 1.5f, 0.25, nil, true], "b": bin "xy", "c": str8 "hé"}
    const std::string data =
        bytes({0x83, 0xa1, 'a',  0x99, 0x01, 0xff, 0xcd, 0x01, 0x2c, 0xd1, 0xff, 0x38, 0xcf,
               0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xca, 0x3f, 0xc0, 0x00, 0x00,
               0xcb, 0x3f, 0xd0, 0,    0,    0,    0,    0,    0,    0xc0, 0xc3, 0xc4, 0x01,
               'b',  0xc4, 0x02, 'x',  'y',  0xa1, 'c',  0xd9, 0x03, 'h',  0xc3, 0xa9});
    const Value v = parse(data, QStringLiteral("test"));
    const Value *a = v.find("a");
    ASSERT_TRUE(a && a->items.size() == 9);
    // Non-negative integers written in an unsigned format are read from uint_value, negative ones
    // from int_value. This lets 2^64-1 through, which no signed 64-bit field can hold.
    EXPECT_EQ(a->items[0].uint_value, 1u);
    EXPECT_EQ(a->items[1].int_value, -1);
    EXPECT_EQ(a->items[2].uint_value, 300u);
    EXPECT_EQ(a->items[3].int_value, -200);
    EXPECT_EQ(a->items[4].uint_value, 18446744073709551615ull);
    EXPECT_EQ(a->items[5].float_value, 1.5);
    EXPECT_EQ(a->items[6].float_value, 0.25);
    EXPECT_TRUE(a->items[7].is_nil());
    EXPECT_TRUE(a->items[8].boolean);
    EXPECT_EQ(v.find("b")->bytes, "xy");  // a bin key is found like a str key
    // The str8 length counts bytes, not characters: "hé" takes three.
    EXPECT_EQ(v.find("c")->bytes, "h\xc3\xa9");
    EXPECT_EQ(v.find("missing"), nullptr);
}

TEST(MsgpackReader, MalformedInputRaisesWithTheOffset) {
    struct Case {
        std::string data;
        const char *message;
    };
    // A hundred one-element arrays inside each other around a 0: well-formed, so only the depth
    // limit can reject it.
    std::string deep(100, static_cast<char>(0x91));
    deep.push_back(0x00);
    // The offset is where reading failed: an array of two with one item ends at byte 2. The huge
    // lengths must be checked against the bytes left before anything of that size is read or
    // allocated.
    const Case cases[] = {
        {"", "at byte 0: unexpected end of data"},
        {bytes({0x92, 0x01}), "at byte 2: unexpected end of data"},
        {bytes({0xc1}), "at byte 0: unsupported type byte 0xc1"},
        {bytes({0xc6, 0xff, 0xff, 0xff, 0xff, 0x00}), "length 4294967295 runs past the end"},
        {bytes({0xdd, 0x7f, 0xff, 0xff, 0xff}), "length 2147483647 runs past the end"},
        {bytes({0x01, 0x02}), "at byte 1: trailing bytes after the value"},
        {deep, "nesting too deep"},
    };
    for (const Case &c : cases) {
        const QString message = test_support::error_message<base::RuntimeError>(
            [&] { parse(c.data, QStringLiteral("file.bin")); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("file.bin: invalid msgpack data")));
        EXPECT_TRUE(message.contains(QLatin1String(c.message))) << message.toStdString();
    }
}

// Random bytes, and a real model file cut short or with flipped bytes, must either parse or
// raise RuntimeError; nothing else (no crash, no other exception).
TEST(MsgpackReader, FuzzedInputNeverCrashes) {
    QFile model(QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/pipelines/en_mdlike/ner/model"));
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    const QByteArray original = model.readAll();
    // The fixed seed makes each run see the same inputs.
    std::mt19937 rng(1234);
    int errors = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray data;
        if (round % 4 == 0) {
            data.resize(rng() % 256);
            for (auto &c : data) c = static_cast<char>(rng());
        } else {
            // The cut always drops at least one byte, since the remainder is below the full size.
            data = original.left(static_cast<qsizetype>(rng() % original.size()));
            for (int flips = rng() % 8; flips > 0 && !data.isEmpty(); --flips)
                data[rng() % data.size()] = static_cast<char>(rng());
        }
        try {
            // An exception of another type is not caught here and fails the test.
            ThincModel::parse(data, QStringLiteral("fuzz"));
        } catch (const base::RuntimeError &) {
            ++errors;
        }
    }
    // Only 300 of the 400 rounds use the model file, so some of the purely random buffers must
    // raise as well.
    EXPECT_GT(errors, 300);
}

}  // namespace
}  // namespace nlp::msgpack
