#include "analyzer/predefined/phone_recognizer.h"

#include "analyzer/entity_recognizer.h"
#include "base/text.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

namespace {

// The phone matcher gives up after 65,535 candidates: 66,000 references ahead of a
// number used to hide it. Each candidate also copied the rest of the text, so the search was
// quadratic.
TEST(LongInput, PhoneNumbersAfterManyNumberLikeStringsAreFound) {
    QString text;
    for (int i = 0; i < 66000; ++i) text += QStringLiteral("Rif. 12345\n");
    text += QStringLiteral("Chiamare il +39 02 1234 5678 entro sera.");
    QElapsedTimer timer;
    timer.start();
    const auto results =
        analyzer::predefined::PhoneRecognizer(QStringLiteral("it")).analyze(text, {}, {});
    EXPECT_LT(timer.elapsed(), 20000);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(base::text::cp_slice(text, results[0].start, results[0].end),
              QStringLiteral("+39 02 1234 5678"));
}

// Numbers of many formats beside letters, extension labels, dates and long lines: the windows
// the recognizer hands the matcher, and those it skips, find what one matcher over the whole
// text finds.
TEST(LongInput, PhoneWindowsFindWhatTheWholeTextGives) {
    const char *pieces[] = {
        "Tel. +39 02 1234 5678",   "chiamare 0039 06 98765432", "(212) 555-0199 ext. 12",
        "+44 20 7946 0958",        "abc8005551234",             "8005551234def",
        "fax: 030/1234567",        "+49 30 901820",             "12/03/2024",
        "2012-01-02 08:00",        "+972-3-1234567",            "+91 98765 43210",
        "x", "anexo 55", "Rif. 12345", "IT60 X054 2811 1010 0000 0123 456", "+55 11 91234-5678",
        "+33 1 23 45 67 89;ext=7", "Roma", "\n", "  ", "€ 1.234,56",
        // Short numbers, numbers dialled abroad and digits of other scripts, for the windows
        // skipped because they hold too few digits for a region.
        "Tel. 030 901820", "0201 1234", "00683 4002", "+683 4002", "030 901820 ext 5", "2020",
        "\u0660\u0663\u0660 \u0669\u0660\u0661\u0668\u0662\u0660",
        "\uFF10\uFF13\uFF10 \uFF19\uFF10\uFF11\uFF18\uFF12\uFF10", "12345",
    };
    QString text;
    quint32 state = 99;
    for (int i = 0; i < 2500; ++i) {
        state = state * 1103515245u + 12345u;
        text += QString::fromUtf8(pieces[(state >> 16) % (sizeof(pieces) / sizeof(*pieces))]);
        text += (state >> 8) % 7 == 0 ? QStringLiteral("\n") : QStringLiteral(" ");
    }
    using i18n::phonenumbers::PhoneNumberMatch;
    using i18n::phonenumbers::PhoneNumberMatcher;
    using i18n::phonenumbers::PhoneNumberUtil;
    const QByteArray utf8 = text.toUtf8();  // all in the BMP: bytes to UTF-16 to code points
    const base::text::OffsetMap offsets(text);
    std::vector<analyzer::RecognizerResult> whole;
    for (const QString &region : analyzer::predefined::PhoneRecognizer::regions()) {
        PhoneNumberMatcher matcher(*PhoneNumberUtil::GetInstance(), utf8.toStdString(),
                                   region.toStdString(), PhoneNumberMatcher::VALID, 1 << 30);
        PhoneNumberMatch match;
        while (matcher.HasNext() && matcher.Next(&match)) {
            const qsizetype start = QString::fromUtf8(utf8.first(match.start())).size();
            const qsizetype end =
                QString::fromUtf8(utf8.first(match.start() + match.length())).size();
            whole.push_back({QStringLiteral("PHONE_NUMBER"), offsets.to_cp(start),
                             offsets.to_cp(end), analyzer::predefined::PhoneRecognizer::SCORE,
                             {}, {}});
        }
    }
    const auto expected = analyzer::EntityRecognizer::remove_duplicates(whole);
    ASSERT_GT(expected.size(), 500u);
    EXPECT_EQ(analyzer::predefined::PhoneRecognizer(QStringLiteral("it")).analyze(text, {}, {}),
              expected);
}

// A long line without blanks or letters is cut into overlapping windows; a cut between the two
// halves of an emoji shifted every offset of the window after it by one.
TEST(LongInput, PhoneNumbersBetweenRunsOfEmojiKeepTheirOffsets) {
    const QString number = QStringLiteral("+390212345678");
    const QString text = (QString::fromUtf8("👍").repeated(100) + number).repeated(20);
    const auto results =
        analyzer::predefined::PhoneRecognizer(QStringLiteral("it")).analyze(text, {}, {});
    ASSERT_EQ(results.size(), 20u);
    for (const auto &r : results) {
        EXPECT_EQ(base::text::cp_slice(text, r.start, r.end), number) << r.start;
    }
}

// The plain reading of the de-duplication rule, to hold the indexed one against.
std::vector<analyzer::RecognizerResult> nested_removed(
    const std::vector<analyzer::RecognizerResult> &in) {
    std::vector<analyzer::RecognizerResult> unique;
    for (const auto &r : in) {
        if (std::find(unique.begin(), unique.end(), r) == unique.end()) unique.push_back(r);
    }
    std::stable_sort(unique.begin(), unique.end(), [](const auto &a, const auto &b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.start != b.start) return a.start < b.start;
        return a.length() > b.length();
    });
    std::vector<analyzer::RecognizerResult> kept;
    for (const auto &r : unique) {
        const bool nested = std::any_of(kept.begin(), kept.end(), [&](const auto &k) {
            return k.entity_type == r.entity_type && r.contained_in(k);
        });
        if (r.score != 0.0 && !nested) kept.push_back(r);
    }
    return kept;
}

// Findings of a long text are de-duplicated in n log n: the same results as the plain rule on
// overlapping, nested and repeated spans of two types, and 200,000 results in well under a
// second.
TEST(LongInput, DuplicatesAndNestedResultsAreRemovedInLogLinearTime) {
    quint32 state = 7;
    const auto next = [&](quint32 bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    std::vector<analyzer::RecognizerResult> results;
    for (int i = 0; i < 1500; ++i) {
        const qsizetype start = next(200);
        results.push_back({next(2) ? QStringLiteral("A") : QStringLiteral("B"), start,
                           start + 1 + next(12), next(4) / 4.0 + 0.25 * (next(5) == 0), {}, {}});
    }
    const auto expected = nested_removed(results);
    EXPECT_EQ(analyzer::EntityRecognizer::remove_duplicates(results), expected);

    std::vector<analyzer::RecognizerResult> many;
    for (qsizetype i = 0; i < 200000; ++i) {
        many.push_back({QStringLiteral("A"), 2 * i, 2 * i + 1, 0.5, {}, {}});
    }
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(analyzer::EntityRecognizer::remove_duplicates(many).size(), many.size());
    EXPECT_LT(timer.elapsed(), 5000);
}

}  // namespace
