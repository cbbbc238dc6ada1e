#include "analyzer/bounded_match.h"

#include "analyzer/regex_flags.h"
#include "base/errors.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using analyzer::bounded_matches;
using Spans = std::vector<std::pair<qsizetype, qsizetype>>;

Spans spans_of(const std::vector<QRegularExpressionMatch> &matches) {
    Spans spans;
    for (const auto &m : matches) spans.emplace_back(m.capturedStart(), m.capturedEnd());
    return spans;
}

Spans global_spans(const QRegularExpression &regex, const QString &text) {
    Spans spans;
    auto it = regex.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() > 0) spans.emplace_back(m.capturedStart(), m.capturedEnd());
    }
    return spans;
}

// Many windows' worth of words, numbers, amounts, addresses and mail addresses, with runs and
// matches longer than a window; the same text every time.
QString mixed_text() {
    static const char *pieces[] = {
        "Via Roma 12, ", "€ 1.234,56 ", "99,00 EUR ", "mario.rossi@example.it ", "20121 ",
        "IT60X0542811101000000123456 ", "Rossi\n", "tel. 02 1234 5678, ", "1,000,000 ",
        "a.b.c.d ", "ciao ", "\n\n", "Piazza del Duomo 1/A ", "x", "9",
    };
    QString text;
    quint32 state = 12345;
    for (int i = 0; i < 6000; ++i) {
        state = state * 1103515245u + 12345u;
        const quint32 pick = (state >> 16) % (sizeof(pieces) / sizeof(*pieces) + 2);
        if (pick == sizeof(pieces) / sizeof(*pieces)) {
            text += QString(int(3 * analyzer::MATCH_WINDOW), QLatin1Char('a')) + QLatin1Char(' ');
        } else if (pick == sizeof(pieces) / sizeof(*pieces) + 1) {
            text += QStringLiteral("1,000").repeated(400) + QLatin1Char(' ');
        } else {
            text += QString::fromUtf8(pieces[pick]);
        }
    }
    return text;
}

TEST(BoundedMatches, SameMatchesAsAGlobalMatchOnOrdinaryText) {
    const QString text = mixed_text();
    ASSERT_GT(text.size(), 40 * analyzer::MATCH_WINDOW);
    const char *patterns[] = {
        "\\b\\d{5}\\b",
        "[€$£¥]\\s*\\d{1,3}(?:[.,]\\d{3})*(?:[.,]\\d{1,2})?"
        "|\\d{1,3}(?:[.,]\\d{3})*(?:[.,]\\d{1,2})?\\s*(?:[€$£¥]|EUR|USD)",
        "(?<![A-Z0-9])([A-Z]{2}\\d{2}(?:[ \\-]?[A-Z0-9]{4}){2,6})((?:[ \\-]?[A-Z0-9]{4})?)"
        "((?:[ \\-]?[A-Z0-9]{1,3})?)(?![A-Z0-9])",
        "\\b(?:Via|Piazza)\\s+(?:[A-Za-z][A-Za-z\\.]*(?:[\\s'\\-][A-Za-z][A-Za-z\\.]*){0,4})"
        "\\s*,?\\s*\\d+[A-Za-z]?(?:/[A-Za-z]+)?",
        "\\b[\\w.]+@\\w+(?:[-.]\\w+)*\\.\\w+\\b",
        "(?:^|(?<=\\W))(?:Rossi|ciao)(?:(?=\\W)|$)",
        "^\\w+$",
        "a+",          // runs longer than a window: followed to their end
        "x.{1500}9",   // matches longer than a window
        "(?:1,000)+",  // long repeated groups
    };
    for (const char *pattern : patterns) {
        const QRegularExpression regex =
            analyzer::compiled_regex(QString::fromUtf8(pattern), analyzer::DEFAULT_REGEX_FLAGS);
        ASSERT_TRUE(regex.isValid()) << pattern;
        EXPECT_EQ(spans_of(bounded_matches(regex, text)), global_spans(regex, text)) << pattern;
    }
}

// A character outside the BMP is two UTF-16 units: a window that ended between them, or a search
// restarted there, made the engine fail on ordinary text. Emoji at every offset around the
// places where windows end and searches restart (the first window's end, half a window on for
// long attempts, the doubled windows that follow a long match): in text that starts matches,
// inside a long run and inside a match longer than a window.
TEST(BoundedMatches, EmojiAtEveryOffsetAroundTheWindowEdges) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600
    const char *patterns[] = {
        "\\b\\d{5}\\b",
        "\\b[\\w.]+@\\w+(?:[-.]\\w+)*\\.\\w+\\b",
        "(?<![A-Z0-9])[A-Z]{2}\\d{2}(?:[ \\-]?[A-Z0-9]{4}){2,6}(?![A-Z0-9])",
        "a+",     // long runs, followed to their end
        "[^ ]+",  // matches longer than a window with emoji inside
    };
    constexpr qsizetype W = analyzer::MATCH_WINDOW;
    std::vector<QString> texts;
    for (const qsizetype edge : {W / 2, W, W + W / 2, 2 * W, 3 * W, 4 * W}) {
        for (qsizetype k = edge - 6; k <= edge + 6; ++k) {
            texts.push_back(QString(k, QLatin1Char('a')) + QLatin1Char(' ') + emoji +
                            QStringLiteral(" ciao 20121 mario@example.it IT60X0542811101000000123456"));
            texts.push_back(QString(k, QLatin1Char('a')) + emoji +
                            QString(5 * W - k, QLatin1Char('a')));
            texts.push_back(QString(k % W, QLatin1Char('b')) + emoji + QString(W, QLatin1Char('b')) +
                            QLatin1Char(' ') + QString(k, QLatin1Char('c')) + emoji +
                            QStringLiteral(" 12345"));
        }
    }
    for (const char *pattern : patterns) {
        const QRegularExpression regex =
            analyzer::compiled_regex(QString::fromUtf8(pattern), analyzer::DEFAULT_REGEX_FLAGS);
        ASSERT_TRUE(regex.isValid()) << pattern;
        for (const QString &text : texts) {
            Spans found;
            ASSERT_NO_THROW(found = spans_of(bounded_matches(regex, text)))
                << pattern << " on a text of " << text.size();
            EXPECT_EQ(found, global_spans(regex, text)) << pattern << " on a text of " << text.size();
        }
    }
}

TEST(BoundedMatches, AnEngineFailureIsAnErrorNotTheEndOfTheMatches) {
    // Recursion without end: the engine gives up with an error, not with "no match".
    const QRegularExpression regex(QStringLiteral("(?(R)a*(?1)|((?R))b)"));
    ASSERT_TRUE(regex.isValid());
    EXPECT_THROW(bounded_matches(regex, QStringLiteral("aaaabcde")), base::RuntimeError);
}

}  // namespace
