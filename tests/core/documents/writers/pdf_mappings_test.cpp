/*
 * Checks the mapping helpers of the PDF writers on plain values, without any PDF file. Words and
 * originals are compared in a normalized form, and the same rule decides both which page words
 * form a phrase and which triples name the same original. Where two triples compete, the longer
 * phrase wins on the page, and among equals the earlier one does.
 */
#include "core/documents/writers/pdf_mappings.h"
#include "core/documents/writers/pdf_mappings_internal.h"

#include "../readers/qstring_printer.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace core::documents::writers {
namespace {

using documents::readers::AnonymizedDocument;
using documents::readers::OutputMode;

AnonymizedDocument output_holding(const QString &text) {
    return AnonymizedDocument(text, QString(), QString(), std::nullopt, {OutputMode::PLAIN});
}

// Takes the corners as x0, top, x1, bottom, while PdfWord stores both x values first.
// word("Mario", 300, 100, 340, 112) therefore fills x0 300, x1 340, top 100, bottom 112.
PdfWord word(const QString &text, double x0, double top, double x1, double bottom) {
    return PdfWord{text, x0, x1, top, bottom};
}

TEST(NormalizeToken, TrimsNonWordEdgesAndLowerCases) {
    // Only the edges are trimmed, so an inner apostrophe stays. An underscore counts as a word
    // character, a token of pure punctuation becomes empty, and an emoji, two UTF-16 units long,
    // must go as a whole.
    const std::pair<const char *, const char *> cases[] = {
        {"Rossi,", "rossi"}, {"(Milano)", "milano"}, {"«Dott.", "dott"}, {"O'Brien", "o'brien"},
        {"l'avvocato", "l'avvocato"}, {"--", ""}, {"•", ""}, {"_x_", "_x_"}, {"ROSSI", "rossi"},
        {"😀Rossi😀", "rossi"}};
    for (const auto &[token, expected] : cases)
        EXPECT_EQ(_normalize_token(QString::fromUtf8(token)), QString::fromUtf8(expected)) << token;
}

TEST(FindPhraseMatches, LongestPhraseFirstWithTheUnionOfTheWordBoxes) {
    const MappingTriples mappings{{"PERSON", "Mario", "Luca"}, {"PERSON", "Mario Rossi", "Luca Neri"}};
    const QList<PdfWord> words{word("Sig.", 10, 100, 30, 112), word("Mario", 300, 100, 340, 112),
                               word("Rossi,", 20, 118, 60, 130)};
    const auto matches = _find_phrase_matches(words, mappings);
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches[0].alias, QStringLiteral("Luca Neri"));
    // The range is half open: words 1 and 2 give start 1 and end 3. The comma of "Rossi," does not
    // prevent the match.
    EXPECT_EQ(matches[0].start, 1);
    EXPECT_EQ(matches[0].end, 3);
    // A phrase over two lines gets one box over both.
    EXPECT_EQ((std::array{matches[0].x0, matches[0].y0, matches[0].x1, matches[0].y1}),
              (std::array{20.0, 100.0, 340.0, 130.0}));

    const auto single = _find_phrase_matches({word("Mario", 0, 0, 1, 1), word("Bianchi", 2, 0, 3, 1)}, mappings);
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(single[0].alias, QStringLiteral("Luca"));
    EXPECT_EQ(single[0].end, 1);
}

TEST(FindPhraseMatches, PunctuationWordsBreakPhrasesAndEqualLengthsKeepTheirOrder) {
    // The dash normalizes to nothing but still stands between the two names, so neither triple
    // matches, not even the one that spells the dash out.
    EXPECT_TRUE(_find_phrase_matches({word("Mario", 0, 0, 1, 1), word("-", 0, 0, 1, 1), word("Rossi", 0, 0, 1, 1)},
                                     {{"PERSON", "Mario - Rossi", "X"}, {"PERSON", "Mario Rossi", "Y"}})
                    .isEmpty());
    EXPECT_TRUE(_find_phrase_matches({word("MarioRossi", 0, 0, 1, 1)}, {{"PERSON", "Mario Rossi", "X"}}).isEmpty());
    const auto first = _find_phrase_matches({word("Anna", 0, 0, 1, 1), word("Neri", 0, 0, 1, 1)},
                                            {{"PERSON", "Anna Neri", "First"}, {"PERSON", "ANNA NERI", "Second"}});
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].alias, QStringLiteral("First"));
}

TEST(PrepareEffectiveMappings, KeepsTriplesWhoseAliasTheOutputHoldsOnePerOriginal) {
    const MappingTriples mappings{{"PERSON", "Mario Rossi", "Luca Neri"},
                                  {"PERSON", "MARIO  ROSSI,", "Paolo Verdi"},
                                  {"LOCATION", "Milano", "Torino"},
                                  {"PERSON", "--", "Anna"},
                                  {"PERSON", "Rossi", ""}};
    // The second triple has its alias in the output but repeats the first original once
    // normalized. "--" has nothing left to search for, and the last triple has no alias to find.
    // That leaves Mario Rossi and Milano.
    const auto some = _prepare_effective_mappings(mappings, output_holding("Luca Neri, Paolo Verdi a Torino; Anna"));
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some[0].alias, QStringLiteral("Luca Neri"));
    EXPECT_EQ(some[1].original, QStringLiteral("Milano"));
    // When no alias is in the output, every triple is kept, the empty alias too.
    const auto all = _prepare_effective_mappings(mappings, output_holding("niente"));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].original, QStringLiteral("Rossi"));
    EXPECT_TRUE(_prepare_effective_mappings({}, output_holding("x")).empty());
    // The last argument turns the alias filter off: "A" is not in the output, yet it is kept as
    // the first of two equal originals.
    const auto unfiltered = _prepare_effective_mappings({{"P", "Rossi", "A"}, {"P", "ROSSI,", "B"}}, output_holding("B"), false);
    ASSERT_EQ(unfiltered.size(), 1u);
    EXPECT_EQ(unfiltered[0].alias, QStringLiteral("A"));
}

TEST(Scramble, KeepsTheShapeWithAsciiLettersAndDigits) {
    const QRegularExpression shape("^[A-Z]{2}-\\d{2} [a-z]{2}$");
    EXPECT_TRUE(shape.match(_scramble_preserving_shape("AB-12 cd")).hasMatch());
    EXPECT_TRUE(QRegularExpression("^[A-Z][a-z]{4}$").match(_scramble_preserving_shape("Élise")).hasMatch());
    EXPECT_EQ(_scramble_preserving_shape("½ €"), QStringLiteral("½ €"));
    // Sizes count UTF-16 units: two for the emoji, which stays as it is, and one for the letter.
    EXPECT_EQ(_scramble_preserving_shape("😀a").size(), 3);
    // Letters are drawn anew on each call; with 17 of them, two equal results by chance are not a
    // practical concern.
    EXPECT_NE(_scramble_preserving_shape("Mario Rossi Bianchi"), _scramble_preserving_shape("Mario Rossi Bianchi"));
    const auto scrambled = _build_scrambler_mappings({{"PERSON", "Rossi", "Neri"}, {"PERSON", "rossi", "X"}},
                                                     output_holding("Neri"));
    ASSERT_EQ(scrambled.size(), 1u);
    EXPECT_EQ(scrambled[0].original, QStringLiteral("Rossi"));
    EXPECT_TRUE(QRegularExpression("^[A-Z][a-z]{4}$").match(scrambled[0].alias).hasMatch());
}

TEST(TruncateAlias, ReturnsTheWholeAliasOrNothing) {
    // The width does not shorten anything: 3.0 is far too narrow for this alias, which still comes
    // back whole. Only an empty alias or a zero width gives an empty result here.
    EXPECT_EQ(_truncate_alias_to_width("Luca Bianchi", 3.0), QStringLiteral("Luca Bianchi"));
    EXPECT_EQ(_truncate_alias_to_width("", 50), QString());
    EXPECT_EQ(_truncate_alias_to_width("Luca", 0), QString());
}

}  // namespace
}  // namespace core::documents::writers
