/*
 * Checks that python_regex yields a QRegularExpression that matches as Python's re does in places
 * where PCRE2 may differ: the white space set, line ends and \Z.
 */
#include "base/python_regex.h"

#include <gtest/gtest.h>

namespace {

TEST(PythonRegex, MatchesLikePythonsRe) {
    struct Case {
        QString pattern;
        QString text;
        bool multiline;
        bool matches;
    };
    // In []\s]+ the first bracket after the opening one is a literal member of the class, so a
    // translation of \s inside classes must not take it for the end.
    const Case cases[] = {
        {R"(^\s$)", QStringLiteral("\x1c"), false, true},  // PCRE2's own \s misses U+001C
        {R"(^[\s,]+$)", QStringLiteral(", \x1f"), false, true},
        {R"(^\S+$)", QStringLiteral("a\x1d"), false, false},
        {R"(^a.b$)", QStringLiteral("a\rb"), false, true},  // only "\n" ends a line
        {R"(^a.b$)", QStringLiteral("a\nb"), false, false},
        {R"(^b$)", QStringLiteral("a\rb"), true, false},
        {R"(x\Z)", QStringLiteral("x\n"), false, false},  // Python's \Z is the very end
        {R"(x$)", QStringLiteral("x\n"), false, true},
        {R"([]\s]+)", QStringLiteral("]"), false, true},
        {R"(\bcittà\b)", QStringLiteral("la città."), false, true},
    };
    for (const Case &c : cases) {
        const QRegularExpression re =
            base::python_regex(c.pattern, c.multiline ? QRegularExpression::MultilineOption
                                                      : QRegularExpression::NoPatternOption);
        // An invalid expression matches nothing, so without this check the rows that expect no
        // match would pass for the wrong reason.
        ASSERT_TRUE(re.isValid()) << c.pattern.toStdString();
        EXPECT_EQ(re.match(c.text).hasMatch(), c.matches) << c.pattern.toStdString();
    }
}

}  // namespace
