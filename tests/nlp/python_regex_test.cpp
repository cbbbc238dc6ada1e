/*
 * Checks that PythonRegex gives the spans Python's re would give, although patterns are first
 * translated to another syntax and large ones are split into several programs. A table of patterns
 * with recorded spans covers search, match and finditer. Further tests take the shortcuts one at a
 * time, namely windows on long texts and splitting at top-level alternatives, and require the
 * result of a plain run. Spans are half-open and counted in code points.
 */
#include "nlp/python_regex.h"

#include "base/errors.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using nlp::MatchSpan;
using nlp::PythonRegex;
using Spans = std::vector<MatchSpan>;

enum class Call { Search, Match, FindIter };

// One call and its result: "un café" searched for "café" expects {3, 7}, the end being one past
// the last character.
struct RegexCase {
    Call call;
    const char *pattern;  // Python syntax, UTF-8
    const char *text;
    Spans expected;  // empty: no match
};

// Expected spans produced by Python's re on the same pattern and text (code points).
const RegexCase kRegexCases[] = {
    {Call::Search, R"(caf\u00e9)", "un café", {{3, 7}}},
    {Call::Search, R"([\U0001F600-\U0001F64F]+)", "ok 😀😁!", {{3, 5}}},
    {Call::Match, R"((?u)^\w+$)", "naïve", {{0, 5}}},
    {Call::Match, R"((?u)^\w+$)", "a b", {}},
    {Call::Match, R"((?iu)^abc)", "ABCd", {{0, 3}}},
    {Call::Match, R"((?i:x)y)", "Xy", {{0, 2}}},
    {Call::Match, R"((?i:x)y)", "XY", {}},
    {Call::Search, R"(a\Z)", "ba\n", {}},
    {Call::Search, R"(a$)", "ba\n", {{1, 2}}},
    {Call::Search, R"([[:a]+)", "x[:a", {{1, 4}}},
    {Call::Search, R"(\\u0041)", R"(A\u0041)", {{1, 7}}},
    {Call::FindIter, R"(-|(?=x))", "a-xb-x", {{1, 2}, {2, 2}, {4, 5}, {5, 5}}},
    {Call::FindIter, R"((?<=[0-9])[+\-\*^](?=[0-9-]))", "1+2-3*-4", {{1, 2}, {3, 4}, {5, 6}}},
    {Call::FindIter, R"(x*)", "axxb", {{0, 0}, {1, 3}, {3, 3}, {4, 4}}},
    {Call::FindIter, R"(\d+)", "😀12 3", {{1, 3}, {4, 5}}},
};

// Brings the three calls to one shape: search and match give at most one span, which becomes a
// list of one or none, while finditer already returns a list.
Spans run(const PythonRegex &regex, Call call, const std::u32string &text) {
    if (call == Call::FindIter) return regex.finditer(text);
    const auto found = call == Call::Search ? regex.search(text) : regex.match(text);
    return found ? Spans{*found} : Spans{};
}

TEST(PythonRegex, AgreesWithPythonRe) {
    for (const auto &c : kRegexCases) {
        const PythonRegex regex(QString::fromUtf8(c.pattern));
        // The text is converted to UTF-32 so that offsets count code points: in "😀12 3" the first
        // number is {1, 3}, while UTF-16 units would make it {2, 4}.
        EXPECT_EQ(run(regex, c.call, QString::fromUtf8(c.text).toStdU32String()), c.expected)
            << c.pattern << " on " << c.text;
    }
}

// A match at the start of a long text is tried on a growing window of it first; the result is
// the one of the whole text (Python's re.match).
TEST(PythonRegex, MatchesAtTheStartOfLongTextsAsPython) {
    const auto repeat = [](std::u32string_view unit, int count) {
        std::u32string out;
        for (int i = 0; i < count; ++i) out += unit;
        return out;
    };
    struct Case {
        const char *pattern;
        std::u32string text;
        std::optional<MatchSpan> python;
    };
    // Several cases give a different answer when only part of the text is seen. For "^a+b|^a" on a
    // thousand "a" and one "b", a window that ends before the "b" finds just {0, 1}, yet the right
    // match is {0, 1001}.
    const Case cases[] = {
        {"^a+b|^a", repeat(U"a", 1000) + U"b", MatchSpan{0, 1001}},
        {"^a+b|^a", repeat(U"a", 1000), MatchSpan{0, 1}},
        {"(?:x|xy)+z", repeat(U"xy", 400) + U"z", MatchSpan{0, 801}},
        {R"(^[^\s]+@)", repeat(U"q", 600), std::nullopt},
        {R"(^\.+(?=\.))", repeat(U".", 700), MatchSpan{0, 699}},
        {"^(?:ab)*$", repeat(U"ab", 300), MatchSpan{0, 600}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PythonRegex(QString::fromUtf8(c.pattern)).match(c.text), c.python) << c.pattern;
        // The prefix search of the tokenizer: a search of a pattern anchored with "^".
        if (c.pattern[0] == '^')
            EXPECT_EQ(PythonRegex(QString::fromUtf8(c.pattern)).search(c.text), c.python)
                << c.pattern;
    }
    // The longest of all matches at the start, not the first found.
    EXPECT_EQ(PythonRegex(QStringLiteral("a|ab|abc")).longest_match(repeat(U"abc", 200)), 3);
    // The match has to reach the end of the text however long that is; when nothing matches at the
    // start, the result is empty rather than 0.
    EXPECT_EQ(PythonRegex(QStringLiteral("a+")).longest_match(repeat(U"a", 5000)), 5000);
    EXPECT_EQ(PythonRegex(QStringLiteral("b")).longest_match(repeat(U"a", 500)), std::nullopt);
}

TEST(PythonRegex, TranslatesPythonOnlySyntax) {
    // The u flag is dropped and i kept, and the escaped backslash before "u" must not be taken for
    // a code point. Python's \Z becomes \z because \Z in Perl-style syntax also matches before a
    // final newline.
    EXPECT_EQ(nlp::translate_python_pattern(UR"((?iu)\u00e9|\U0001F600|\\u|\Z)"),
              UR"((?i)\x{00e9}|\x{0001F600}|\\u|\z)");
    // A bare "[" inside a class is escaped, since "[:" could otherwise open a POSIX class, which
    // Python does not have.
    EXPECT_EQ(nlp::translate_python_pattern(U"(?u)[[]"), U"[\\[]");
}

TEST(PythonRegex, RejectsMalformedPatterns) {
    for (const char *bad : {R"(\u12)", R"(\U0001F60)", "(ab", "[ab", "a\\"}) {
        EXPECT_THROW(PythonRegex(QString::fromUtf8(bad)), base::ValueError) << bad;
    }
}

TEST(PythonRegex, SplitsTopLevelAlternationOnly) {
    // The bars inside the group, inside the class and after the backslash do not split. That
    // leaves four alternatives, two to a piece, and the leading flag is repeated so the second
    // piece also ignores case.
    const auto pieces = nlp::split_top_level_alternation(UR"((?i)a|(b|c)|[|]|d\|e)", 2);
    EXPECT_EQ(pieces, (std::vector<std::u32string>{U"(?i)a|(b|c)", UR"((?i)[|]|d\|e)"}));
    EXPECT_EQ(nlp::split_top_level_alternation(U"abc", 2), std::vector<std::u32string>{U"abc"});
}

TEST(PythonRegex, PiecewiseProgramGivesTheSameMatches) {
    // Earlier alternatives win at the same offset, the leftmost match wins overall.
    const QString pattern = QStringLiteral("(?i)ab|a|(?<=x)b+|c|(?=d)|bb");
    const PythonRegex whole(pattern);
    const PythonRegex pieces(pattern, 1);
    // Six alternatives at one per piece. On "xbbb" both the third and the last match at offset 1;
    // the third must win with {1, 4} although another piece offers {1, 3}.
    ASSERT_EQ(pieces.piece_count(), 6u);
    for (const char32_t *text : {U"ab", U"xbbb", U"zzbb", U"dab", U"ABxbc", U""}) {
        const std::u32string t(text);
        EXPECT_EQ(pieces.search(t), whole.search(t));
        EXPECT_EQ(pieces.match(t), whole.match(t));
        EXPECT_EQ(pieces.finditer(t), whole.finditer(t));
    }
}

TEST(PythonRegex, VeryLargePatternsCompileInPiecesWithTheSameResult) {
    QStringList alternatives;
    for (int i = 0; i < 40000; ++i) alternatives.append(QStringLiteral("w%1x").arg(i));
    const QString words = alternatives.join(QLatin1Char('|'));
    // Makes sure the pattern is large: 188,890 digits, 80,000 letters and 39,999 bars come to
    // 308,889 characters.
    ASSERT_GE(words.size(), 256 * 1024);
    const PythonRegex big(QStringLiteral("(?i)") + words);
    EXPECT_EQ(big.piece_count(), 4u);
    // The word is the very last alternative, so the last piece must be tried too, and with the
    // flag that stands only at the start of the pattern. The number 40000 further down is one past
    // the list and must not match.
    EXPECT_EQ(big.match(U"W39999Xyz"), (MatchSpan{0, 7}));
    EXPECT_EQ(big.search(U"..w5x w12x"), (MatchSpan{2, 5}));
    EXPECT_FALSE(big.match(U"w40000x"));

    // A back-reference to another alternative cannot be split: one program then.
    const PythonRegex referring(QStringLiteral("(a)|") + words + QStringLiteral("|\\1b"));
    EXPECT_EQ(referring.piece_count(), 1u);
    EXPECT_EQ(referring.search(U"zw7x"), (MatchSpan{1, 4}));
}

}  // namespace
