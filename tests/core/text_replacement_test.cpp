/*
 * Tests how ReplacementText finds and replaces a needle in plain and HTML text. The needle is
 * given as decoded characters, so "A&B" is found in "A&amp;B" and "A&#38;B" alike. The second test
 * chains several replacements on one object, because text put in by one call must stay out of
 * reach of the later ones.
 */
#include "core/text_replacement.h"

#include <gtest/gtest.h>

namespace core {
namespace {

TEST(TextReplacementTest, HtmlMatchesDecodedCharactersOnly) {
    struct Case {
        const char *html;
        const char *needle;
        const char *expected;
    };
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
        // A needle never matches part of a reference.
        {"&amp;", "amp", "&amp;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.html);
        ReplacementText text(QString::fromUtf8(c.html), TextForm::HTML);
        text.replace_all(QString::fromUtf8(c.needle), QStringLiteral("Z"));
        EXPECT_EQ(text.text(), QString::fromUtf8(c.expected));
    }
}

TEST(TextReplacementTest, InsertedTextIsNeverSearchedAgain) {
    for (const TextForm form : {TextForm::PLAIN, TextForm::HTML}) {
        // The first call gives "c& cc&", where only the c after the space is original. "cc"
        // therefore finds nothing, and the last call changes that one c to Y. In HTML form the
        // inserted ampersand is written as "&amp;".
        ReplacementText text(QStringLiteral("ab cab"), form);
        text.replace_all(QStringLiteral("ab"), QStringLiteral("c&"));
        text.replace_all(QStringLiteral("cc"), QStringLiteral("X"));  // would span "c" + "c&"
        text.replace_all(QStringLiteral("c"), QStringLiteral("Y"));
        EXPECT_EQ(text.text(),
                  form == TextForm::HTML ? QStringLiteral("c&amp; Yc&amp;") : QStringLiteral("c& Yc&"));
    }
}

}  // namespace
}  // namespace core
