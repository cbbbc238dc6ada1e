/*
 * Checks the text preparation and the way back from it. normalize() rewrites the text and records
 * for each output character the code point it came from; the capitals step changes letters but
 * keeps that record; translate_span() uses it to turn a span of the output into one of the input.
 * All three rely on the map having one entry per output code point.
 */
#include "core/detection/text_normalizer.h"

#include "base/text.h"

#include <gtest/gtest.h>

namespace {

using core::detection::normalize;
using core::detection::normalize_caps_for_ner;
using core::detection::NormalizedText;
using core::detection::translate_span;

TEST(TextNormalizer, NormalizeRewritesSeparatorsAndDropsInvisibleCharacters) {
    struct Case {
        QString input;
        QString text;
        std::vector<qsizetype> offsets;  // empty: not checked
    };
    // Blanks inserted around a separator take the separator's own offset, and dropped characters
    // leave a gap. In the last case the slash is at 1, four invisible characters fill 2 to 5, and
    // the final letter is at 6; the emoji counts as one.
    const Case cases[] = {
        {"", "", {}},
        {QStringLiteral("Mario\u00A0Rossi"), "MarioRossi", {0, 1, 2, 3, 4, 6, 7, 8, 9, 10}},
        {"a/b", "a / b", {0, 1, 1, 1, 2}},
        {"1/2", "1 / 2", {}},
        {"C:/dati", "C:/dati", {}},
        {"a//b", "a//b", {}},
        {"x://y/z", "x://y / z", {}},
        {"a / b", "a  /  b", {0, 1, 2, 2, 2, 3, 4}},
        {QStringLiteral("x\u200B/y"), "x / y", {0, 2, 2, 2, 3}},
        {"Rossi,Mario", "Rossi , Mario", {}},
        {"1,5", "1,5", {}},
        {"a,5", "a,5", {}},
        {"a, b", "a, b", {}},
        {",a", ",a", {}},
        {QStringLiteral("😀/\u00AD\uFEFF\u200C\u200Dè"), QStringLiteral("😀 / è"), {0, 1, 1, 1, 6}},
    };
    for (const Case &c : cases) {
        const NormalizedText norm = normalize(c.input);
        EXPECT_EQ(norm.text, c.text) << c.input.toStdString();
        EXPECT_EQ(static_cast<qsizetype>(norm.offset_map.size()), base::text::cp_length(c.text));
        if (!c.offsets.empty()) {
            EXPECT_EQ(norm.offset_map, c.offsets) << c.input.toStdString();
        }
    }
}

// A run stays as it is when a digit, underscore or lower-case letter touches it. An apostrophe
// ends a run, so D'ANGELO becomes D'Angelo.
TEST(TextNormalizer, CapitalsBecomeCapitalisedWordsExceptAcronymsAndTouchedRuns) {
    const std::pair<QString, QString> cases[] = {
        {"MARIO ROSSI IBAN IT60", "Mario Rossi IBAN IT60"},
        {"D'ANGELO", "D'Angelo"},
        {QStringLiteral("ÉCOLE"), QStringLiteral("École")},
        {QStringLiteral("ÀÖØÞ"), QStringLiteral("Àöøþ")},
        {"ABC1", "ABC1"},
        {"MARIO_ROSSI", "MARIO_ROSSI"},
        {"McDONALD", "McDONALD"},
        {QStringLiteral("ŁUKASZ"), QStringLiteral("ŁUKASZ")},
        {"P.IVA", "P.IVA"},
        {"A B", "A B"},
        {QStringLiteral("😀ROSSI½ ROSSI"), QStringLiteral("😀ROSSI½ Rossi")},
    };
    for (const auto &[input, expected] : cases) {
        const NormalizedText norm = normalize(input);
        const NormalizedText caps = normalize_caps_for_ner(norm);
        EXPECT_EQ(caps.text, expected) << input.toStdString();
        // Recasing must replace characters one for one, or the unchanged map would point at the
        // wrong places.
        EXPECT_EQ(caps.offset_map, norm.offset_map);
    }
}

TEST(TextNormalizer, TranslateSpanClampsAndMapsInsertedBlanksOntoTheirSeparator) {
    // The output "a / b" has the map 0, 1, 1, 1, 2. A non-empty span ends one past the source of
    // its last character: 2 to 3 covers the slash and gives 1 to 2. A reversed span such as 4 to 1
    // collapses at its start, giving 2 to 2.
    const NormalizedText slash = normalize("a/b");
    const std::tuple<qsizetype, qsizetype, qsizetype, qsizetype> cases[] = {
        {0, 5, 0, 3}, {1, 2, 1, 2}, {2, 3, 1, 2},  {3, 3, 1, 1},
        {5, 5, 3, 3}, {4, 1, 2, 2}, {-3, 2, 0, 2}, {0, 99, 0, 3},
    };
    for (const auto &[start, end, mapped_start, mapped_end] : cases) {
        EXPECT_EQ(translate_span(slash, start, end), std::make_pair(mapped_start, mapped_end))
            << start << "," << end;
    }
    // The end comes from the last kept character, so the dropped one behind it stays outside: 2,
    // not the input length 3.
    const NormalizedText dropped_last = normalize(QStringLiteral("ab\u200B"));
    EXPECT_EQ(translate_span(dropped_last, 2, 2), std::make_pair(qsizetype(2), qsizetype(2)));
    EXPECT_EQ(translate_span(dropped_last, 0, 2), std::make_pair(qsizetype(0), qsizetype(2)));
    EXPECT_EQ(translate_span(normalize(""), 3, 7), std::make_pair(qsizetype(0), qsizetype(0)));
}

}  // namespace
