#include "nlp/strings.h"

#include <gtest/gtest.h>

namespace {

struct IdCase {
    const char *text;  // UTF-8
    std::uint64_t id;
};

// Values computed by spaCy's StringStore.
const IdCase kIdCases[] = {
    {"coffee", 3197928453018144401ULL},
    {"apple", 8566208034543834098ULL},
    {"I", 4690420944186131903ULL},
    {"aaaaaaaa", 7726586943028375376ULL},           // one full block, no tail
    {"abcdefghi", 13885881106499164936ULL},         // block plus one tail byte
    {"\xc3\xa9", 16256712947286012828ULL},          // é: hashed as UTF-8
    {"\xf0\x9f\x98\x80", 13900606239988879105ULL},  // non-BMP emoji
    {"NBSP\xc2\xa0x", 16864365066880663776ULL},
    // Fixed symbols take their table position instead of the hash.
    {"", 0},
    {"X", 101},
    {"_", 456},
    {"number", 432},
    {"aux", 405},
    {"LOC", 385},
    {"IS_ALPHA", 1},
};

TEST(StringId, MatchesSpacyForHashesAndSymbols) {
    for (const auto &c : kIdCases) {
        EXPECT_EQ(nlp::string_id(std::string_view(c.text)), c.id) << c.text;
        EXPECT_EQ(nlp::string_id(QString::fromUtf8(c.text)), c.id) << c.text;
    }
}

TEST(StringId, SymbolsAreCaseSensitive) {
    // "x" and "Number" are not symbols, so they hash like any other text.
    EXPECT_EQ(nlp::string_id(QStringLiteral("Number")), nlp::murmurhash64a("Number", 6, 1));
    EXPECT_NE(nlp::string_id(QStringLiteral("x")), 101u);
    EXPECT_EQ(nlp::murmurhash64a("X", 1, 1), 4918752717281726814ULL);
}

}  // namespace
