/*
 * Feeds a table of aliases and pixel widths to the truncator and compares the whole result:
 * shortened text, flag and strategy name. The rows follow one ladder: keep the trimmed alias if it
 * fits, then reduce a name word to its initial, then keep initials and surname, then the surname
 * alone, and cut with three dots only when nothing readable fits.
 */
#include "core/anonymization/alias_truncator.h"

#include <gtest/gtest.h>

namespace core::detection {

// The quotes make an empty alias or outer spaces visible; the flag prints as 0 or 1.
void PrintTo(const anonymization::TruncationResult &r, std::ostream *os) {
    *os << '"' << r.truncated_alias.toStdString() << "\" " << r.was_truncated << ' '
        << r.strategy_used.toStdString();
}

namespace {

TEST(AliasTruncatorTest, TriesReadableFormsBeforeCutting) {
    struct Case {
        const char *alias;
        double max_width;
        const char *expected;
        bool truncated;
        const char *strategy;
    };
    // The widths agree with 8 pixels a character: 96 holds exactly the 12 of Anna M.Rossi and 56
    // the 7 of M.Rossi, while 48 holds 6, so only the surname is left. A cut alias at 150 keeps 15
    // characters plus three dots, 18 in all.
    const Case cases[] = {
        {"", 150, "", false, "none"},
        {" \t ", 150, "", false, "none"},
        {"Abcdefghi Jklmnopq", 150, "Abcdefghi Jklmnopq", false, "none"},  // 18 chars fit
        {"  Mario Rossi  ", 150, "Mario Rossi", false, "none"},
        {"Massimiliano Bartolomei", 150, "Massimiliano B.", true, "name_initial"},
        {"Maria Antonietta Bartolomei", 150, "Maria A.Bartolomei", true, "name_initial"},
        {"Anna Maria Rossi", 96, "Anna M.Rossi", true, "name_initial"},
        {"Mario Rossi", 56, "M.Rossi", true, "initials_surname"},
        {"Mario Rossi", 48, "Rossi", true, "surname_only"},
        {"Mario Rossi", 40, "Rossi", true, "surname_only"},
        {"Mario Rossi", 32, "M...", true, "character_limit"},  // wider than the bound
        {"Abcdefghijklmnopqrstuvwxy", 150, "Abcdefghijklmno...", true, "character_limit"},
        {"Abcdefghijklmnopqrs", 150, "Abcdefghijklmno...", true, "character_limit"},  // 19
        // Code points, not bytes or UTF-16 units: 18 accented letters and emoji still fit.
        {"ÀÈÌÒÙàèìòù😀😀😀😀😀😀😀😀", 150, "ÀÈÌÒÙàèìòù😀😀😀😀😀😀😀😀", false, "none"},
        {"😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀", 150, "😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀...", true, "character_limit"},
    };
    const anonymization::AliasTruncator truncator;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alias);
        const anonymization::TruncationResult result =
            truncator.intelligently_truncate(QString::fromUtf8(c.alias), c.max_width);
        EXPECT_EQ(result,
                  (anonymization::TruncationResult{QString::fromUtf8(c.expected), c.truncated,
                                                   QString::fromLatin1(c.strategy)}));
    }
}

TEST(AliasTruncatorTest, DefaultBoundIs150Pixels) {
    const anonymization::AliasTruncator truncator;
    EXPECT_EQ(truncator.intelligently_truncate("Massimiliano Bartolomei").truncated_alias,
              QStringLiteral("Massimiliano B."));
}

}  // namespace
}  // namespace core::detection
