/*
 * Checks that searching a long text for a suffix gives the length Python's re.search finds, and
 * that patterns are split into parts only where this keeps their meaning. The search takes each
 * text together with its reversed copy, which the caller has to supply. The splitting test covers
 * the bounded part, the reversed unbounded part and the patterns that must be left whole.
 */
#include "nlp/suffix_search.h"

#include "nlp/suffix_alternatives.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Long texts (past the length searched as Python searches) against Python's re.search results.
TEST(SuffixSearch, LongTextsFindPythonsSuffix) {
    struct Case {
        const char *pattern;
        std::u32string text;
        qsizetype python;  // len(re.search(pattern, text)[0]), 0 for no match
    };
    // Repeats a unit, not a character: run(U"bc", 40) is 80 characters long.
    const auto run = [](std::u32string_view unit, int count) {
        std::u32string out;
        for (int i = 0; i < count; ++i) out += unit;
        return out;
    };
    const char *units = R"((?<=[0-9])(?:km|m)$|\.\.+$|(?<=[a-z])\.$|\)$)";
    const char *repeats = R"((?:a|bc)+$|(?<![0-9])%$|x{2,3}$)";
    const char *lookahead = R"((?=.)[!?]+$|-(?!a)$)";
    // Python takes the leftmost match. In the fourth row both dots match the unbounded
    // alternative, giving 2 rather than the 1 of a lone dot. With xxxx, x{2,3}$ first succeeds at
    // the second x, so the answer is 3 and not 4.
    const Case cases[] = {
        {units, U"ab" + run(U".", 80), 80},  // the unbounded alternative starts further left
        {units, U"12" + run(U"x", 70) + U"3km", 2},
        {units, run(U"a", 70) + U".", 1},
        {units, run(U"b", 70) + U"..", 2},
        {units, run(U"(", 70) + U")", 1},
        {units, run(U"x", 70) + U"m", 0},  // the lookbehind wants a digit
        {units, run(U".", 90), 90},
        {repeats, run(U"z", 70) + U"abcabc", 6},
        {repeats, run(U"1", 70) + U"%", 0},
        {repeats, run(U"z", 70) + U"%", 1},
        {repeats, run(U"q", 66) + U"xxxx", 3},
        {repeats, run(U"bc", 40), 80},
        {lookahead, run(U"a", 70) + U"!?!", 3},
        {lookahead, run(U"b", 70) + U"-", 1},
    };
    for (const Case &c : cases) {
        const nlp::SuffixSearch search(QString::fromUtf8(c.pattern));
        // Reversal works on whole code points, so no character is torn apart.
        const std::u32string reversed(c.text.rbegin(), c.text.rend());
        EXPECT_EQ(search.find(c.text, reversed), c.python)
            << c.pattern << " on " << QString::fromStdU32String(c.text).toStdString();
    }
}

TEST(SuffixSearch, TakesApartOnlyPatternsWhoseAlternativesAllEndTheText) {
    const auto parts = nlp::split_suffix_pattern(QStringLiteral(R"(ab?$|(?<=x)\.+$|c{2,4}$)"));
    ASSERT_TRUE(parts.has_value());
    // ab? spans at most 2 characters and c{2,4} at most 4, hence the longest of 4 below. The dots
    // have no limit, so they go to the reversed part, where $ turns into ^ and the lookbehind for
    // x into a lookahead.
    EXPECT_EQ(parts->bounded, QStringLiteral(R"(ab?$|c{2,4}$)"));
    EXPECT_EQ(parts->longest_bounded, 4);
    EXPECT_EQ(parts->unbounded_reversed, QStringLiteral(R"(^\.+(?=x))"));
    // Each of these has an alternative that does not end in $, or a construct such as a
    // backreference, a conditional, \Z, a possessive repeat or an inline flag, and must be
    // reported as not divisible.
    for (const char *pattern : {"a$|b", R"((a)\1$)", "(?(1)a|b)$", R"(a\Z)", "a*+$", "a(?i)b$"})
        EXPECT_FALSE(nlp::split_suffix_pattern(QString::fromUtf8(pattern)).has_value()) << pattern;
    // Such a pattern is still searched as it stands: here "b" is found before the end.
    const nlp::SuffixSearch whole(QStringLiteral("a$|b"));
    const std::u32string text = std::u32string(70, U'c') + U"ba";
    // The expected 1 is the length of the match, not its position.
    EXPECT_EQ(whole.find(text, std::u32string(text.rbegin(), text.rend())), 1);
}

}  // namespace
