/*
 * Runs the recognizers over long texts full of emoji and checks that analysis does not throw and
 * that findings can be cut back out of the text. The texts are built at run time from fixture
 * files and fixed sentences, with lengths varied so that surrogate pairs land at many positions.
 * Findings carry code point offsets while QString counts UTF-16 units, so they are read through
 * cp_slice and not with QString's own indexing.
 */
#include "analyzer/predefined/factories.h"
#include "analyzer/predefined/predefined_recognizers.h"
#include "base/text.h"
#include "core/detection/country_specific_recognizers.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Characters outside the BMP (emoji, 𝄞) take two UTF-16 units; where a search window ended
// between them the whole file failed with an engine error.

QString fixture_text(const char *language) {
    // A file that cannot be opened marks the test as failed without stopping it, and the function
    // then returns an empty string.
    QFile file(QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/text/%1.txt").arg(language));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << language;
    return QString::fromUtf8(file.readAll());
}

std::vector<std::shared_ptr<analyzer::EntityRecognizer>> every_recognizer() {
    const QStringList languages = {"it", "en", "de", "fr", "es"};
    std::vector<std::shared_ptr<analyzer::EntityRecognizer>> all;
    for (auto &r : core::detection::recognizers_for_languages(languages)) all.push_back(r);
    for (auto &r : analyzer::predefined::predefined_recognizers(languages)) all.push_back(r);
    return all;
}

// The texts of the reports: a chat with an emoji on every line, a word of 1,016 to 1,032 letters
// before an emoji, the committed fixture texts repeated, and mixes of their lines.
std::vector<QString> texts_with_emoji() {
    std::vector<QString> texts = {QString::fromUtf8("ciao come stai 👍\n").repeated(60),
                                  fixture_text("fr").repeated(12), fixture_text("es").repeated(30)};
    // After k letters comes a blank, so the first emoji fills units k+1 and k+2. With k = 1022
    // these are 1023 and 1024, and a cut at 1024 would split the pair.
    for (qsizetype k = 1016; k <= 1032; ++k) {
        texts.push_back(QString(k, QLatin1Char('a')) + QString::fromUtf8(" 😀 ciao 𝄞"));
    }
    QStringList lines;
    for (const char *language : {"it", "en", "de", "fr", "es"}) {
        lines << fixture_text(language).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The fixed seed gives the same twelve mixes on each run, so a failure can be repeated.
    quint32 state = 2024;
    for (int mix = 0; mix < 12; ++mix) {
        QString text;
        while (text.size() < 6000) {
            // Unsigned arithmetic wraps at 32 bits by definition. The index below uses the upper
            // half because the low bits of such a generator repeat after short periods.
            state = state * 1103515245u + 12345u;
            text += lines[static_cast<qsizetype>((state >> 16) % lines.size())] + QLatin1Char('\n');
        }
        texts.push_back(text);
    }
    return texts;
}

TEST(TextOutsideTheBmp, NoRecognizerFailsOnTextWithEmoji) {
    const auto recognizers = every_recognizer();
    for (const QString &text : texts_with_emoji()) {
        for (const auto &recognizer : recognizers) {
            // EXPECT carries on after a failure, so one run reports each failing pair of
            // recognizer and text.
            EXPECT_NO_THROW(recognizer->analyze(text, recognizer->supported_entities(), {}))
                << recognizer->supported_entities().front().toStdString() << "/"
                << recognizer->supported_language().toStdString() << " on a text of "
                << text.size() << " units";
        }
    }
}

TEST(TextOutsideTheBmp, FindingsAfterTheEmojiKeepTheirOffsets) {
    const QString text = QString::fromUtf8("ciao come stai 👍\n").repeated(60) +
                         QStringLiteral("chiamami al 348 765 4321");
    // The index depends on the order of the Italian list; the assertion below stops the test if
    // another recognizer takes that place.
    const auto phone = core::detection::recognizers_for_language("it")[5];
    ASSERT_EQ(phone->supported_entities().front(), QStringLiteral("IT_PHONE"));
    const auto results = phone->analyze(text, phone->supported_entities(), {});
    ASSERT_FALSE(results.empty());
    // Each chat line is 17 code points but 18 units, so after 60 lines the counts differ by 60:
    // the number starts at code point 1032, which is unit 1092.
    EXPECT_EQ(base::text::cp_slice(text, results.front().start, results.front().end),
              QStringLiteral("348 765 4321"));
}

// A project README: badges whose image and link addresses are long, headings and list items
// that start with emoji, and links in the prose, repeated with varying lengths so that the
// emoji fall at every distance from the search windows' edges.
TEST(TextOutsideTheBmp, EveryAddressOfAReadmeWithBadgesIsFound) {
    QString readme;
    QStringList expected;
    // Records an address and hands it on, so the text and the expectation cannot differ. Two calls
    // within one arg() may run in either order; the final check ignores order.
    const auto link = [&](const QString &address) {
        expected << address;
        return address;
    };
    for (int section = 0; section < 150; ++section) {
        const QString repo = QStringLiteral("acme-labs/widget-%1").arg(section);
        readme += QString::fromUtf8("# 🚀 Widget %1 🎉\n\n").arg(section);
        readme += QStringLiteral("[![Build](%1)](%2) ")
                      .arg(link(QStringLiteral("https://github.com/%1/actions/workflows/ci.yml/"
                                               "badge.svg?branch=main&event=push")
                                    .arg(repo)),
                           link(QStringLiteral("https://github.com/%1/actions/workflows/ci.yml")
                                    .arg(repo)));
        readme += QStringLiteral("[![Coverage](%1)](%2)\n")
                      .arg(link(QStringLiteral("https://img.shields.io/codecov/c/github/%1/"
                                               "main.svg?style=flat-square&logo=codecov")
                                    .arg(repo)),
                           link(QStringLiteral("https://codecov.io/gh/%1").arg(repo)));
        // The filler adds 0 to 22 times eight units, up to 176, which shifts everything after it
        // from section to section.
        readme += QString::fromUtf8("\n## 🧩 Features\n\n- 🔒 Local only%1 🙂\n- 📦 See %2 👍\n\n")
                      .arg(QStringLiteral(", really").repeated(section % 23),
                           link(QStringLiteral("https://docs.example.org/widget/%1/intro.html")
                                    .arg(section)));
    }
    ASSERT_GT(readme.size(), 60000);
    const auto url = analyzer::predefined::url_recognizer(QStringLiteral("en"));
    std::vector<analyzer::RecognizerResult> results;
    ASSERT_NO_THROW(results = url->analyze(readme, url->supported_entities(), {}));
    QStringList found;
    for (const auto &r : results) found << base::text::cp_slice(readme, r.start, r.end);
    // contains() compares whole entries, so an address that is cut short or swallows the closing
    // bracket does not count. Extra findings are allowed.
    for (const QString &address : expected) {
        EXPECT_TRUE(found.contains(address)) << address.toStdString();
    }
}

}  // namespace
