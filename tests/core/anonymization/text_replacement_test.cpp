/*
 * Checks the search and replace that puts aliases into plain text and HTML. Replacements work in
 * list order, each left to right over characters no earlier one has used, and what is put in is
 * not searched again. In HTML the search sees decoded characters and looks through inline tags,
 * which stay in the result. Further tests cover how mappings become needles, which needles count
 * as missed, time limits, and agreement with a naive model on random texts.
 */
#include "core/anonymization/text_replacement.h"

#include "base/text.h"

#include <QElapsedTimer>

#include <random>

#include <gtest/gtest.h>

namespace core {
namespace {

TEST(TextReplacementTest, HtmlMatchesDecodedCharactersOnly) {
    struct Case {
        const char *html;
        const char *needle;
        const char *expected;
    };
    // Hex 26 is decimal 38, the ampersand, so all four spellings in the first row match. "&nbsp;"
    // decodes to U+00A0, which differs from an ordinary blank, so the second "Tom Rossi" stays.
    const Case cases[] = {
        {"A&amp;B A&#38;B A&#x26;B A&B", "A&B", "Z Z Z Z"},
        {"&lt;b&gt; <b>", "<b>", "Z Z"},
        {"L&#8217;Aquila", "L\u2019Aquila", "Z"},
        {"&#x1F600;x 😀x", "😀x", "Z Z"},
        {"Tom&nbsp;Rossi Tom Rossi", "Tom\u00A0Rossi", "Z Tom Rossi"},
        // Not references: the ampersand stands for itself.
        {"A&amp B", "A&amp B", "Z"},
        {"A&bogus;B", "A&bogus;B", "Z"},
        {"A&#0;B A&#xD800;B", "A&#0;B", "Z A&#xD800;B"},
        {"A&#+38;B A&# 38;B A&#38 ;B A&#x+26;B A&#x 26;B", "A&B",
         "A&#+38;B A&# 38;B A&#38 ;B A&#x+26;B A&#x 26;B"},
        // A needle never matches part of a reference.
        {"&amp;", "amp", "&amp;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(replace_in_order(QString::fromUtf8(c.html), {{QString::fromUtf8(c.needle), "Z"}},
                                   anonymization::TextForm::HTML),
                  QString::fromUtf8(c.expected));
    }
}

TEST(TextReplacementTest, InsertedTextIsNeverSearchedAgain) {
    // The first needle turns "ab cab" into "c& cc&", where only the c after the blank is original.
    // "cc" would need an inserted c and finds nothing, "c" replaces the original one, and the
    // empty needle is skipped. HTML gives the same result with the inserted ampersand escaped.
    const std::vector<anonymization::Replacement> replacements = {
        {"ab", "c&"}, {"cc", "X"} /* would span "c" + "c&" */, {"c", "Y"}, {"", "E"}};
    EXPECT_EQ(replace_in_order("ab cab", replacements, anonymization::TextForm::PLAIN),
              QStringLiteral("c& Yc&"));
    EXPECT_EQ(replace_in_order("ab cab", replacements, anonymization::TextForm::HTML),
              QStringLiteral("c&amp; Yc&amp;"));
    EXPECT_EQ(replace_in_order("aaa", {{"aa", "b"}}, anonymization::TextForm::PLAIN),
              QStringLiteral("ba"));
}

TEST(TextReplacementTest, WholeWordsAndInvisibleCharacters) {
    struct Case {
        const char *text;
        const char *needle;
        bool whole_words;
        const char *expected;
    };
    // A boundary is needed only where the needle itself begins or ends with a word character:
    // "xRossi" and "56789" block a match, while the letter before "+39" does not.
    const Case cases[] = {
        {"Rossi Rossini xRossi Rossi, (Rossi)", "Rossi", true, "Z Rossini xRossi Z, (Z)"},
        {"Rossi Rossini", "Rossi", false, "Z Zni"},
        {"02 1234 56789 e 02 1234 5678.", "02 1234 5678", true, "02 1234 56789 e Z."},
        {"Rossé Rosse", "Rosse", true, "Rossé Z"},  // a combining mark is part of it
        {"a+39 333 b", "+39 333", true, "aZ b"},  // the needle's "+" needs no boundary
        // Soft hyphen, zero-width space and joiner inside a word hide nothing; inside the
        // match they go with it, beside it they stay.
        {"Fer­ra​re‍si", "Ferraresi", true, "Z"},
        {"​Ferraresi­ ok", "Ferraresi", true, "​Z­ ok"},
        {"Ferraresi", "Ferra­resi", true, "Z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(replace_in_order(QString::fromUtf8(c.text), {{QString::fromUtf8(c.needle), "Z"}},
                                   anonymization::TextForm::PLAIN, {.whole_words = c.whole_words}),
                  QString::fromUtf8(c.expected));
    }
}

TEST(TextReplacementTest, SpansGoFirstAndAreNotSearchedAgain) {
    // Code points: the emoji counts one.
    const QString text = QStringLiteral("😀 Anna Rossi e Anna; Rossi");
    // Ends are exclusive: "Anna Rossi" covers code points 2 to 11, so its span is 2 to 12. The
    // empty span at 21 puts "!" before the last Rossi, which is still found as a whole word and
    // becomes "Verdi". The inserted "Anna Bianchi" stays, though "Anna" is a needle.
    const anonymization::ReplacementRules rules{.whole_words = true,
                                                .spans = {{2, 12, "Anna Bianchi"}, {21, 21, "!"}}};
    EXPECT_EQ(replace_in_order(text, {{"Anna", "Sara"}, {"Rossi", "Verdi"}},
                               anonymization::TextForm::PLAIN, rules),
              QStringLiteral("😀 Anna Bianchi e Sara; !Verdi"));
}

TEST(TextReplacementTest, MappingsBecomeNeedlesLongestFirstAlsoWithoutTheirBlanks) {
    const std::vector<anonymization::Mapping> mappings = {
        {"PERSON", "Anna", "A1"},         {"PERSON", "Giovanna Ferraresi", "G1"},
        {"IBAN_CODE", "IT60 X054", "I1"}, {"LOCATION", "Roma", "R1"},
        {"FORCED", "Acme", "F1"},         {"PERSON", "", "E1"}};
    const auto needles = [](const std::vector<anonymization::Replacement> &replacements) {
        QStringList out;
        for (const anonymization::Replacement &r : replacements)
            out << r.needle + "=" + r.replacement;
        return out;
    };
    // The lengths are 18, 17, 9 and 8, then three of 4 in stored order. Longer needles must come
    // first, or a short original inside a long one would use up part of it. The mapping with an
    // empty original gives no needle.
    EXPECT_EQ(needles(mapping_replacements(mappings, {}, {})),
              (QStringList{"Giovanna Ferraresi=G1", "GiovannaFerraresi=G1", "IT60 X054=I1",
                           "IT60X054=I1", "Anna=A1", "Roma=R1", "Acme=F1"}));
    // The list of types in the last argument lets only LOCATION through, yet FORCED passes too.
    // Giovanna Ferraresi, named by neither exclusion, falls out because of it.
    EXPECT_EQ(needles(mapping_replacements(mappings, {"Anna"}, {"IBAN_CODE"},
                                           QStringList{"LOCATION"})),
              (QStringList{"Roma=R1", "Acme=F1"}));
    // The first name holds a zero-width space, not a blank. The search ignores it, so the needle
    // without its blank finds both.
    EXPECT_EQ(replace_in_order(QStringLiteral("Giovanna​Ferraresi e GiovannaFerraresi"),
                               mapping_replacements(mappings, {}, {}),
                               anonymization::TextForm::PLAIN, {.whole_words = true}),
              QStringLiteral("G1 e G1"));
}

// The plain meaning of the operation: each needle in turn, left to right over the characters
// not replaced before.
QString replace_one_by_one(const QString &text,
                           const std::vector<anonymization::Replacement> &replacements) {
    // Lies above 0x10FFFF, the last code point, so a needle cannot match across replaced
    // characters.
    constexpr char32_t kTaken = 0xFFFFFFFF;
    std::u32string chars = base::text::to_u32(text);
    std::vector<QString> inserted(chars.size() + 1);
    for (const anonymization::Replacement &r : replacements) {
        const std::u32string needle = base::text::to_u32(r.needle);
        if (needle.empty()) continue;
        for (size_t at = chars.find(needle); at != std::u32string::npos;
             at = chars.find(needle, at + needle.size())) {
            std::fill_n(chars.begin() + static_cast<std::ptrdiff_t>(at), needle.size(), kTaken);
            // Kept at the first position of the match; the other positions stay empty, so the
            // output gets it once.
            inserted[at] = r.replacement;
        }
    }
    const std::u32string original = base::text::to_u32(text);
    QString out;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (chars[i] != kTaken)
            out += base::text::from_u32(std::u32string(1, original[i]));
        else
            out += inserted[i];
    }
    return out;
}

TEST(TextReplacementTest, AgreesWithReplacingOneNeedleAfterAnother) {
    std::mt19937 random(1234);
    // Few letters make needles repeat and overlap often; the emoji shows up positions counted in
    // UTF-16 units.
    const QString alphabet = QString::fromUtf8("ab😀 ");
    const auto word = [&](int max_length) {
        QString w;
        const auto n = std::uniform_int_distribution<int>(0, max_length)(random);
        std::u32string cps = base::text::to_u32(alphabet);
        std::u32string out;
        for (int i = 0; i < n; ++i)
            out += cps[std::uniform_int_distribution<size_t>(0, cps.size() - 1)(random)];
        return base::text::from_u32(out);
    };
    for (int round = 0; round < 2000; ++round) {
        const QString text = word(30);
        std::vector<anonymization::Replacement> replacements;
        const int count = std::uniform_int_distribution<int>(1, 6)(random);
        // Either length may be 0, which covers empty needles and removals.
        for (int i = 0; i < count; ++i) replacements.push_back({word(4), word(3)});
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(replace_in_order(text, replacements, anonymization::TextForm::PLAIN),
                  replace_one_by_one(text, replacements));
    }
}

// HTML: an original or alias written with inline formatting inside it is found, and the tags it
// held stay, the text put in before the first closing one; attribute values are searched on their own, also in a tag
// that a match keeps; other tags keep texts apart.
TEST(TextReplacementTest, HtmlMatchesThroughInlineFormattingAndKeepsItsTags) {
    struct Case {
        const char *html;
        const char *expected;  // nullptr: unchanged
    };
    // In "Mck<i>enzie Poll</i>ard!" the alias goes before "</i>", the first closing tag in the
    // match, and the letters outside the tag vanish with the rest. Without a closing tag, as with
    // the comment, it comes after what the match held. Paragraph, line break and cell tags cut the
    // text, as do the borders of two attribute values.
    const Case cases[] = {
        {"Cara <b>Mckenzie</b> Pollard,", "Cara <b>Giovanna Ferraresi</b>,"},
        {"<span style=\" font-weight:600;\">Mckenzie</span> Pollard",
         "<span style=\" font-weight:600;\">Giovanna Ferraresi</span>"},
        {"Cara Mckenzie <b>Pollard</b>,", "Cara <b>Giovanna Ferraresi</b>,"},
        {"Mck<i>enzie Poll</i>ard!", "<i>Giovanna Ferraresi</i>!"},
        {"<b>Mckenzie</b> <i>Pollard</i>", "<b>Giovanna Ferraresi</b><i></i>"},
        {"Mckenzie<!-- x --> Pollard", "<!-- x -->Giovanna Ferraresi"},
        {"<b title=\"Mckenzie Pollard\">Mckenzie</b> Pollard",
         "<b title=\"Giovanna Ferraresi\">Giovanna Ferraresi</b>"},
        {"Mckenzie <a href=\"https://x.it/Mckenzie Pollard\">Pollard</a>",
         "<a href=\"https://x.it/Giovanna Ferraresi\">Giovanna Ferraresi</a>"},
        {"3 < Mckenzie Pollard", "3 < Giovanna Ferraresi"},
        {"Mckenzie</p><p>Pollard", nullptr},
        {"Mckenzie<br />Pollard", nullptr},
        {"<td>Mckenzie </td><td>Pollard</td>", nullptr},
        {"<i title=\"Mckenzie \"><i title=\"Pollard\">", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.html);
        const QString html = QString::fromUtf8(c.html);
        EXPECT_EQ(replace_in_order(html, {{"Mckenzie Pollard", "Giovanna Ferraresi"}},
                                   anonymization::TextForm::HTML),
                  c.expected ? QString::fromUtf8(c.expected) : html);
    }
}

// A text full of '<' that close nothing, or of comments that never end, costs one pass.
TEST(TextReplacementTest, UnclosedTagsKeepTheHtmlSearchLinear) {
    for (const QString &unit : {QStringLiteral("<b Mario "), QStringLiteral("<!-- Mario ")}) {
        // 900000 characters for the first unit. Looking for the missing ">" from each "<" to the
        // end would read about 100000 * 450000, or 45 billion, of them.
        const QString html = unit.repeated(100000);
        QElapsedTimer clock;
        clock.start();
        const QString result =
            replace_in_order(html, {{"Mario", "Luca"}}, anonymization::TextForm::HTML);
        EXPECT_LT(clock.elapsed(), 3000) << unit.toStdString();
        EXPECT_EQ(result.count(QStringLiteral("Luca")), 100000);
    }
}

TEST(TextReplacementTest, NeedlesThatALineEndOrAParagraphSplitsAreReportedMissed) {
    const std::vector<anonymization::Replacement> replacements = {{"Mckenzie Pollard", "G"},
                                                                  {"Dario", "E"}};
    struct Case {
        const char *text;
        anonymization::TextForm form;
        // Indexes into replacements, so 0 is "Mckenzie Pollard" and 1 would be "Dario".
        std::vector<size_t> missed;
    };
    // A needle is reported when some place has its words but not its exact blank, even if another
    // place matches, as in the third row. A line end inside the word "Dario" is not reported, nor
    // is one in an attribute value, and inline tags do not split at all.
    const Case cases[] = {
        {"Mckenzie Pollard e Dario", anonymization::TextForm::PLAIN, {}},
        {"Mckenzie\nPollard e Dario", anonymization::TextForm::PLAIN, {0}},
        {"Mckenzie  Pollard, Mckenzie Pollard", anonymization::TextForm::PLAIN, {0}},
        {"Da\nrio", anonymization::TextForm::PLAIN, {}},
        {"<p>Mckenzie</p>\n<p>Pollard</p>", anonymization::TextForm::HTML, {0}},
        {"Mckenzie<br />Pollard", anonymization::TextForm::HTML, {0}},
        {"<b>Mckenzie</b> Pollard", anonymization::TextForm::HTML, {}},
        {"<a title=\"Mckenzie\nPollard\">Dario</a>", anonymization::TextForm::HTML, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(needles_missed(QString::fromUtf8(c.text), replacements, c.form), c.missed);
    }
}

}  // namespace
}  // namespace core
