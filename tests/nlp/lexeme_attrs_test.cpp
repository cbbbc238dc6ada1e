/*
 * Checks the text attributes that LexemeAttributes derives from a token's text: norm, lower case,
 * prefix, suffix, shape and the space, punctuation and stop-word flags. A table of words runs
 * through fill, which writes its results into the token it is given. The other tests cover the
 * length limit of word_shape and the order in which the sources of a norm are tried.
 */
#include "nlp/lexeme_attrs.h"

#include "nlp/strings.h"

#include <gtest/gtest.h>

namespace {

// The input text and what fill must write for it. The prefix is the first code point and the
// suffix the last three, or the whole text if it is shorter. In a shape, a run of the same class
// is cut at four: "Mississippi" gives X and four x, "1990s" gives "ddddx".
struct LexemeCase {
    const char *text;
    const char *norm;
    const char *lower;
    const char *prefix;
    const char *suffix;
    const char *shape;
    bool is_space;
    bool is_punct;
    bool is_stop;
};

// Values of spaCy's English vocabulary (no lexeme_norm table) for the same words.
const LexemeCase kLexemeCases[] = {
    {"Apple", "apple", "apple", "A", "ple", "Xxxxx", false, false, false},
    {"U.S.A.", "u.s.a.", "u.s.a.", "U", ".A.", "X.X.X.", false, false, false},
    {"1990s", "1990s", "1990s", "1", "90s", "ddddx", false, false, false},
    {"C3PO", "c3po", "c3po", "C", "3PO", "XdXX", false, false, false},
    {"Mississippi", "mississippi", "mississippi", "M", "ppi", "Xxxxx", false, false, false},
    {"12345678", "12345678", "12345678", "1", "678", "dddd", false, false, false},
    {"ǅemal", "ǆemal", "ǆemal", "ǅ", "mal", "xxxx", false, false, false},
    {"İstanbul", "i̇stanbul", "i̇stanbul", "İ", "bul", "Xxxxx", false, false, false},
    {"ΟΔΟΣ", "οδος", "οδος", "Ο", "ΔΟΣ", "XXXX", false, false, false},
    {"x²①½", "x²①½", "x²①½", "x", "²①½", "xdd½", false, false, false},
    {"😀👍x", "😀👍x", "😀👍x", "😀", "😀👍x", "😀👍x", false, false, false},
    {"’", "'", "’", "’", "’", "’", false, true, false},
    {"€", "$", "€", "€", "€", "€", false, false, false},
    {"--", "-", "--", "-", "--", "--", false, true, false},
    {" ", " ", " ", " ", " ", " ", true, false, false},
    {"\n ", "\n ", "\n ", "\n", "\n ", "\n ", true, false, false},
    {"...", "...", "...", ".", "...", "...", false, true, false},
    {"«", "\"", "«", "«", "«", "«", false, true, false},
    {"The", "the", "the", "T", "The", "Xxx", false, false, true},
    {"ǈʰⅫ٣", "ǉʰⅻ٣", "ǉʰⅻ٣", "ǈ", "ʰⅫ٣", "xxⅫd", false, false, false},
    {"Straße", "straße", "straße", "S", "aße", "Xxxxx", false, false, false},
    {"X", "x", "x", "X", "X", "X", false, false, false},
    {"_aux", "_aux", "_aux", "_", "aux", "_xxx", false, false, false},
};

// The norm table is empty, so norms come from the base norms or the lower-cased text. Stop words
// are given in lower case, yet "The" must match too.
nlp::LexemeAttributes english() {
    return nlp::LexemeAttributes({}, {QStringLiteral("the"), QStringLiteral("was")});
}

TEST(LexemeAttributes, MatchSpacyOnCodePoints) {
    const auto attrs = english();
    for (const auto &c : kLexemeCases) {
        nlp::Token token;
        token.text = QString::fromUtf8(c.text);
        attrs.fill(token);
        EXPECT_EQ(token.norm, QString::fromUtf8(c.norm)) << c.text;
        EXPECT_EQ(token.lower, QString::fromUtf8(c.lower)) << c.text;
        EXPECT_TRUE(token.lemma.isEmpty()) << c.text;  // set by the lemmatizer, not here
        EXPECT_EQ(token.prefix, QString::fromUtf8(c.prefix)) << c.text;
        EXPECT_EQ(token.suffix, QString::fromUtf8(c.suffix)) << c.text;
        EXPECT_EQ(token.shape, QString::fromUtf8(c.shape)) << c.text;
        EXPECT_EQ(token.is_space, c.is_space) << c.text;
        EXPECT_EQ(token.is_punct, c.is_punct) << c.text;
        EXPECT_EQ(token.is_stop, c.is_stop) << c.text;
    }
}

// The limit is tested on both sides: 99 letters still give a cut run, 100 give "LONG". Fifty emoji
// fill 100 UTF-16 units and must not count as long.
TEST(LexemeAttributes, LongWordsHaveTheLongShape) {
    EXPECT_EQ(nlp::word_shape(QString(99, QChar('a'))), QStringLiteral("xxxx"));
    EXPECT_EQ(nlp::word_shape(QString(100, QChar('a'))), QStringLiteral("LONG"));
    // 100 code points, 200 UTF-16 units.
    EXPECT_EQ(nlp::word_shape(QString::fromUtf8("\xf0\x9f\x98\x80").repeated(50)),
              QString::fromUtf8("\xf0\x9f\x98\x80").repeated(4));
}

TEST(LexemeAttributes, NormPrefersTheLookupTableThenBaseNormsThenLowerCase) {
    const nlp::LexemeAttributes attrs(
        {{nlp::string_id(QStringLiteral("daß")), QStringLiteral("dass")},
         {nlp::string_id(QStringLiteral("€")), QStringLiteral("EUR")}},
        {});
    EXPECT_EQ(attrs.norm(QStringLiteral("daß")), QStringLiteral("dass"));
    // A miss falls through to the lower-cased text, which is not looked up again: the result is
    // "daß", not "dass".
    EXPECT_EQ(attrs.norm(QStringLiteral("Daß")), QStringLiteral("daß"));  // keys are exact texts
    EXPECT_EQ(attrs.norm(QStringLiteral("€")), QStringLiteral("EUR"));
    // "£" is not in the table, so its base norm applies; "€" has a base norm too, but its table
    // entry wins.
    EXPECT_EQ(attrs.norm(QStringLiteral("£")), QStringLiteral("$"));

    nlp::Token token;
    token.text = QStringLiteral("n't");
    token.norm = QStringLiteral("not");  // set by a tokenizer exception
    // fill must leave a norm that is already set, or the lower-cased text "n't" would replace it.
    attrs.fill(token);
    EXPECT_EQ(token.norm, QStringLiteral("not"));
}

}  // namespace
