#include "analyzer/analyzer_engine.h"
#include "analyzer/spacy_nlp_engine.h"
#include "core/detection/country_specific_recognizers.h"
#include "core/detection/generic_recognizers.h"

#include "recognizer_harness.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace recognizer_testing {
namespace {

// A ledger exported as one long run of comma-grouped digits (about 400 KB) used to end the
// amount pattern's search with no error, so every later amount was lost; below that size the
// search was quadratic.
TEST(LongInput, AmountsAfterALongRunOfGroupedDigitsAreFound) {
    QString text = QStringLiteral("1");
    for (int i = 0; i < 100000; ++i) text += QStringLiteral(",000");
    text += QStringLiteral("\nSaldo: € 2.345,67 e poi 99,00 EUR.");
    QElapsedTimer timer;
    timer.start();
    const std::vector<Found> found =
        found_by(core::detection::monetary_amount_recognizer("it"), text);
    EXPECT_LT(timer.elapsed(), 20000);
    const QString money = QStringLiteral("MONETARY_AMOUNT");
    ASSERT_GE(found.size(), 2u);
    EXPECT_EQ(found[found.size() - 2], (Found{money, QStringLiteral("€ 2.345,67"), 0.85}));
    EXPECT_EQ(found.back(), (Found{money, QStringLiteral("99,00 EUR"), 0.85}));
}

// Tokens at blanks only, as the pipelines' tokenizers leave a run of digits and punctuation
// whole: one token, its lemma the run itself.
class WholeRunPipeline : public analyzer::NerPipeline {
public:
    nlp::Doc process(const QString &text) const override {
        nlp::Doc doc;
        doc.text = text;
        qsizetype start = 0;
        for (const QString &word : text.split(QLatin1Char(' '))) {
            if (!word.isEmpty()) {
                nlp::Token token;
                token.text = word;
                token.idx = start;
                token.length = word.size();
                token.lower = word.toLower();
                token.lemma = token.lower;
                doc.tokens.push_back(token);
            }
            start += word.size() + 1;
        }
        return doc;
    }
};

// A megabyte on one line of one character class: digits with dots, commas, slashes or hyphens.
// Thousands of results start inside the one token of such a run, and the context-word rule
// lower-cased and searched that token's lemma again for each of them: quadratic time (64 KB took
// 13 s, a megabyte would take hours).
TEST(LongInput, AnalysisOfOneCharacterClassRunsTakesLinearTime) {
    auto pipelines = std::make_shared<analyzer::PipelineMap>();
    pipelines->emplace_back("it", std::make_shared<WholeRunPipeline>());
    analyzer::AnalyzerEngine engine(std::make_shared<analyzer::SpacyNlpEngine>(pipelines), {"it"});
    QStringList entities;
    for (const auto &recognizer : core::detection::recognizers_for_language("it")) {
        engine.registry().add_recognizer(recognizer);
        entities << recognizer->supported_entities();
    }
    entities << QStringList{"IP_ADDRESS", "URL", "EMAIL_ADDRESS", "DATE_TIME", "PHONE_NUMBER",
                            "IBAN_CODE", "CREDIT_CARD", "PERSON", "LOCATION"};
    for (const char *unit : {"1.", "12.", "1,", "1/", "1-", "12.34,"}) {
        const QString text = QString::fromLatin1(unit).repeated(1024 * 1024 / int(qstrlen(unit)));
        QElapsedTimer timer;
        timer.start();
        engine.analyze(text, "it", entities, 0.5);
        EXPECT_LT(timer.elapsed(), 30000) << unit;
    }
}

}  // namespace
}  // namespace recognizer_testing
