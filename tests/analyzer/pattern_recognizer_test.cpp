/*
 * Feeds short texts to recognizers built from patterns, deny lists and callbacks, and checks which
 * spans come back and with what score. Most tests build a PatternRecognizerOptions, often through
 * digits_options, and pass the recognizer to run, which calls analyze with no entity list and
 * empty artifacts. Expected offsets are written out by hand in code points, end exclusive, so
 * changing a sample text means counting them again. The predefined IBAN recognizer and
 * remove_duplicates are tested here too, the latter on results built by hand.
 */
#include "analyzer/pattern_recognizer.h"

#include "analyzer/predefined/iban_recognizer.h"
#include "base/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using analyzer::NlpArtifacts;
using analyzer::Pattern;
using analyzer::PatternRecognizer;
using analyzer::PatternRecognizerOptions;
using analyzer::RecognizerResult;

// The word boundaries keep the pattern from matching four digits inside a longer run, so "12345"
// gives nothing.
PatternRecognizerOptions digits_options(double score) {
    PatternRecognizerOptions options;
    options.supported_entity = QStringLiteral("NUMBER");
    options.patterns = {Pattern(QStringLiteral("digits"), QStringLiteral("\\b\\d{4}\\b"), score)};
    return options;
}

std::vector<RecognizerResult> run(const PatternRecognizer &recognizer, const QString &text) {
    return recognizer.analyze(text, {}, NlpArtifacts{});
}

// A validator's yes raises the score to 1.0 and its no drops the match, while no answer leaves the
// pattern's own 0.4. The invalidator has the last word: it drops even a match that the validator
// accepted.
TEST(PatternRecognizer, ValidatorAndInvalidatorAnswersSetTheScore) {
    struct Case {
        const char *name;
        std::optional<bool> validation;
        bool invalidation;
        std::optional<double> expected;  // none: the match is dropped
    };
    const Case cases[] = {
        {"accepted", true, false, 1.0},
        {"rejected", false, false, std::nullopt},
        {"no answer", std::nullopt, false, 0.4},
        {"accepted then invalidated", true, true, std::nullopt},
    };
    for (const Case &c : cases) {
        PatternRecognizer recognizer(digits_options(0.4));
        // The callback also checks its input: it must get the matched digits alone, without "code
        // " or the full stop. It captures the loop's case by reference, which holds because the
        // recognizer is built anew in each round and does not outlive it.
        recognizer.validate_result = [&](const QString &matched) {
            EXPECT_EQ(matched, QStringLiteral("1234"));
            return c.validation;
        };
        recognizer.invalidate_result = [&](const QString &) { return c.invalidation; };
        const auto results = run(recognizer, QStringLiteral("code 1234."));
        // A dropped match leaves no result, so this case must end before results[0] is read.
        if (!c.expected) {
            EXPECT_TRUE(results.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(results.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(results[0].score, *c.expected) << c.name;
        EXPECT_EQ(results[0].start, 5);
        EXPECT_EQ(results[0].end, 9);
    }
}

// The first emoji, a blank, "è" and a blank are four code points, so "1234" starts at 4 and "5678"
// at 11. Counted in UTF-16 units, where each emoji takes two, they would start at 5 and 13.
TEST(PatternRecognizer, OffsetsCountCodePoints) {
    PatternRecognizer recognizer(digits_options(0.5));
    const auto results = run(recognizer, QStringLiteral("😀 è 1234 😀 5678"));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].start, 4);
    EXPECT_EQ(results[0].end, 8);
    EXPECT_EQ(results[1].start, 11);
    EXPECT_EQ(results[1].end, 15);
    EXPECT_EQ(results[0].entity_type, QStringLiteral("NUMBER"));
}

TEST(PatternRecognizer, ALoneSurrogateHidesNoMatch) {
    PatternRecognizer recognizer(digits_options(0.5));
    // Each lone surrogate has a blank as its neighbour, so the two never join into a valid pair.
    // Each counts as one code point: "😀 1234 " takes 0 to 6, the surrogate is 7 and the blank 8,
    // which puts "5678" at 9.
    QString text = QStringLiteral("😀 1234 ");
    text += QChar(0xD800);
    text += QStringLiteral(" 5678 ");
    text += QChar(0xDC00);
    const auto results = run(recognizer, text);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].start, 2);
    EXPECT_EQ(results[0].end, 6);
    EXPECT_EQ(results[1].start, 9);
    EXPECT_EQ(results[1].end, 13);
    // The predefined IBAN recognizer matches with its own loop.
    QString iban = QStringLiteral("😀 ");
    // Emoji, blank, low surrogate and blank fill offsets 0 to 3, so the 18 characters of the IBAN
    // run from 4 to 22.
    iban += QChar(0xDC00);
    iban += QStringLiteral(" NL91ABNA0417164300");
    const auto ibans = run(analyzer::predefined::IbanRecognizer(QStringLiteral("it")), iban);
    ASSERT_EQ(ibans.size(), 1u);
    EXPECT_EQ(ibans[0].start, 4);
    EXPECT_EQ(ibans[0].end, 22);
}

// On "1234" the first two patterns both give 0 to 4, with scores 0.3 and 0.6, and "23" gives 1 to
// 3 with 0.2. The 0.6 result removes its weaker twin and the nested one.
TEST(PatternRecognizer, SameOrNestedMatchOfTwoPatternsKeepsTheHigherScore) {
    PatternRecognizerOptions options = digits_options(0.3);
    options.patterns.emplace_back(QStringLiteral("strong"), QStringLiteral("\\d{4}"), 0.6);
    options.patterns.emplace_back(QStringLiteral("inner"), QStringLiteral("23"), 0.2);
    const auto results = run(PatternRecognizer(options), QStringLiteral("1234"));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_DOUBLE_EQ(results[0].score, 0.6);
}

TEST(PatternRecognizer, FlagsDecideLetterCase) {
    PatternRecognizerOptions options;
    options.supported_entity = QStringLiteral("CODE");
    options.patterns = {Pattern(QStringLiteral("code"), QStringLiteral("\\bAB\\d\\b"), 0.5)};
    EXPECT_EQ(run(PatternRecognizer(options), QStringLiteral("ab1 AB2")).size(), 2u);
    // Assigning the flags replaces the default set, which ignores letter case, so "ab1" no longer
    // matches and "AB2" alone is left.
    options.global_regex_flags = analyzer::MULTILINE | analyzer::DOTALL;
    EXPECT_EQ(run(PatternRecognizer(options), QStringLiteral("ab1 AB2")).size(), 1u);
}

TEST(PatternRecognizer, DenyListMatchesWholeWordsOnly) {
    PatternRecognizerOptions options;
    options.supported_entity = QStringLiteral("TITLE");
    // The entry ending in a full stop is the awkward one: a plain \b after the stop would need a
    // word character next, but a blank follows. "Ing" must also not match at the start of
    // "Ingegnere".
    options.deny_list = {QStringLiteral("Dott."), QStringLiteral("Ing")};
    options.deny_list_score = 0.9;
    const auto results =
        run(PatternRecognizer(options), QStringLiteral("Ing Rossi, Dott. Bianchi, Ingegnere"));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].start, 0);
    EXPECT_EQ(results[0].end, 3);
    EXPECT_EQ(results[1].start, 11);
    EXPECT_EQ(results[1].end, 16);
    EXPECT_DOUBLE_EQ(results[1].score, 0.9);
}

// Four ways to fail: a pattern that does not compile, a score above 1, options without an entity,
// and an entity with neither patterns nor a deny list.
TEST(PatternRecognizer, InvalidConstructionRaisesValueError) {
    EXPECT_THROW(Pattern(QStringLiteral("bad"), QStringLiteral("(unclosed"), 0.5),
                 base::ValueError);
    EXPECT_THROW(Pattern(QStringLiteral("bad"), QStringLiteral("a"), 1.5), base::ValueError);
    EXPECT_THROW(PatternRecognizer(PatternRecognizerOptions{}), base::ValueError);
    PatternRecognizerOptions no_patterns;
    no_patterns.supported_entity = QStringLiteral("X");
    // The braces matter: with parentheses this statement would declare a new variable called
    // no_patterns instead of constructing from the options above.
    EXPECT_THROW(PatternRecognizer{no_patterns}, base::ValueError);
}

TEST(RemoveDuplicates, KeepsTheStrongestOfNestedSameTypeResultsAndEveryOtherType) {
    const std::vector<RecognizerResult> input = {
        {"A", 0, 10, 0.5, {}, {}},  {"A", 2, 5, 0.5, {}, {}},  // nested, not stronger: dropped
        {"A", 2, 5, 0.9, {}, {}},                              // nested, stronger: kept
        {"A", 8, 12, 0.5, {}, {}},                             // partial overlap: kept
        {"B", 0, 10, 0.5, {}, {}},                             // other type: kept
        {"A", 0, 10, 0.5, {}, {}},                             // exact duplicate
        {"A", 20, 22, 0.0, {}, {}},                            // zero score
    };
    const auto kept = analyzer::EntityRecognizer::remove_duplicates(input);
    // The comparison includes the order: falling score, then start, with A before B on their
    // shared span as in the input. The 0.9 result comes first but does not remove the wider 0 to
    // 10, since only a result that lies inside a kept one of its type is dropped.
    const std::vector<RecognizerResult> expected = {
        {"A", 2, 5, 0.9, {}, {}},
        {"A", 0, 10, 0.5, {}, {}},
        {"B", 0, 10, 0.5, {}, {}},
        {"A", 8, 12, 0.5, {}, {}},
    };
    EXPECT_EQ(kept, expected);
}

}  // namespace

namespace {

// A wrapped line of a PDF or an e-mail may cut an IBAN in two; the number is found across one
// line break, and numbers on consecutive lines stay apart.
TEST(PatternRecognizer, IbansSpanOneLineBreak) {
    struct Case {
        const char *text;
        std::vector<QString> expected;
    };
    // The fourth case has a complete IBAN on each line, which must come out as two results, and
    // the fifth must not draw the next word in. The last has two breaks inside one number, one
    // more than is allowed, so nothing is found.
    const Case cases[] = {
        {"IBAN FR76\n3000 6000 0112 3456 7890 189.", {"FR76\n3000 6000 0112 3456 7890 189"}},
        {"IT60 X054 2811 1010\n0000 0123 456 intestato",
         {"IT60 X054 2811 1010\n0000 0123 456"}},
        {"conto FR7630006000\n011234567890189", {"FR7630006000\n011234567890189"}},
        {"ES9121000418450200051332\nFR7630006000011234567890189",
         {"ES9121000418450200051332", "FR7630006000011234567890189"}},
        {"ES9121000418450200051332\nGrazie", {"ES9121000418450200051332"}},
        {"FR76\n3000\n6000 0112 3456 7890 189", {}},
    };
    const analyzer::predefined::IbanRecognizer recognizer(QStringLiteral("it"));
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        std::vector<QString> found;
        // Result offsets are code points while mid counts UTF-16 units; the two agree here because
        // the case texts are plain ASCII.
        for (const auto &r : run(recognizer, text)) found.push_back(text.mid(r.start, r.length()));
        // Sorting by place in the text frees the check from the order in which analyze returns
        // results. indexOf finds the first occurrence, so the numbers within one text must differ.
        std::sort(found.begin(), found.end(), [&](const QString &a, const QString &b) {
            return text.indexOf(a) < text.indexOf(b);
        });
        EXPECT_EQ(found, c.expected) << c.text;
    }
}

}  // namespace
