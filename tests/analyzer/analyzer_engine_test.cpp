/*
 * Exercises the analyzer engine from text to scored results, with fake language pipelines in place
 * of real models. Each test builds its own engine, adds a recognizer for five-digit codes where it
 * needs one, and checks what analyze() returns, logs or throws. The cases cover context scoring,
 * threshold and order, label mapping, and the choice of recognizers by language and entity.
 */
#include "analyzer/analyzer_engine.h"

#include "../core/detection/log_capture.h"

#include "analyzer/pattern_recognizer.h"
#include "analyzer/spacy_nlp_engine.h"
#include "base/errors.h"
#include "fake_pipeline.h"

#include <gtest/gtest.h>

namespace {

using analyzer::AnalyzerEngine;
using analyzer::Pattern;
using analyzer::PatternRecognizer;
using analyzer::PatternRecognizerOptions;
using analyzer::RecognizerResult;
using analyzer::testing::FakePipeline;

// Only the Italian pipeline receives the given entities and the stop words; the English one is
// built with defaults. No other language has a pipeline, which the last test relies on.
std::shared_ptr<const analyzer::NlpEngine> fake_engine(
    std::vector<std::pair<QString, QString>> entities = {}) {
    auto map = std::make_shared<analyzer::PipelineMap>();
    map->emplace_back(
        QStringLiteral("it"),
        std::make_shared<FakePipeline>(std::move(entities), QStringList{"il", "di", "la"}));
    map->emplace_back(QStringLiteral("en"), std::make_shared<FakePipeline>());
    return std::make_shared<analyzer::SpacyNlpEngine>(map);
}

// The score is the base value before any context is applied, and the language decides which
// requests can select this recognizer. An empty context list leaves nothing that could raise the
// score.
std::shared_ptr<PatternRecognizer> code_recognizer(double score, QStringList context,
                                                   QString language = QStringLiteral("it")) {
    PatternRecognizerOptions options;
    options.supported_entity = QStringLiteral("CODE");
    options.patterns = {Pattern(QStringLiteral("code"), QStringLiteral("\\b\\d{5}\\b"), score)};
    options.context = std::move(context);
    options.supported_language = std::move(language);
    return std::make_shared<PatternRecognizer>(options);
}

// EXPECT_EQ does not stop the test, so an empty result needs a value of its own; -1.0 matches no
// expected score.
double only_score(const std::vector<RecognizerResult> &results) {
    EXPECT_EQ(results.size(), 1u);
    return results.empty() ? -1.0 : results[0].score;
}

TEST(AnalyzerEngine, ContextWordBeforeTheMatchRaisesItsScore) {
    AnalyzerEngine engine(fake_engine(), {"it", "en"});
    engine.registry().add_recognizer(code_recognizer(0.3, {"cap", "postale"}));
    const QStringList entities{"CODE"};
    struct Case {
        const char *text;
        double expected;
    };
    // A context word lifts the score by 0.35, from 0.3 to 0.65. In the fourth text five words
    // stand between "cap" and the code; in the last there are six, but three are stop words, so
    // "cap" counts as the fourth word back.
    const Case cases[] = {
        {"il CAP 20121 di Milano", 0.65},               // right before
        {"codicepostale: 20121", 0.65},                 // substring of a lemma, punctuation skipped
        {"20121 CAP", 0.3},                             // after: never read
        {"cap uno due tre quattro cinque 20121", 0.3},  // sixth word back: out of the window
        {"cap il di la uno due tre 20121", 0.65},       // stop words take no slot
    };
    for (const Case &c : cases) {
        // The threshold of 0.0 keeps the unraised 0.3 results, so the cases without a boost can be
        // checked too.
        EXPECT_NEAR(only_score(engine.analyze(c.text, "it", entities, 0.0)), c.expected, 1e-9)
            << c.text;
    }
}

TEST(AnalyzerEngine, ThresholdIsInclusiveAndResultsComeStrongestFirst) {
    AnalyzerEngine engine(fake_engine({{"Mario Rossi", "PER"}}), {"it", "en"});
    engine.registry().add_recognizer(code_recognizer(0.5, {}));
    const auto results = engine.analyze("Mario Rossi 20121", "it", {"CODE", "PERSON"}, 0.5);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].entity_type, "PERSON");
    EXPECT_DOUBLE_EQ(results[0].score, 0.85);
    EXPECT_EQ(results[1].entity_type, "CODE");
    // "Mario Rossi" and the space after it take positions 0 to 11, so the code starts at 12.
    EXPECT_EQ(results[1].start, 12);
    // The same code scoring 0.5 was kept at a threshold of 0.5 and is dropped at 0.51.
    EXPECT_TRUE(engine.analyze("Mario Rossi 20121", "it", {"CODE"}, 0.51).empty());
}

TEST(AnalyzerEngine, NerLabelsAreMappedAndUnsupportedOnesDropped) {
    AnalyzerEngine engine(fake_engine({{"Roma", "LOC"}, {"Acme", "ORG"}, {"Euro", "MISC"}}),
                          {"it", "en"});
    const auto results =
        engine.analyze("Acme a Roma in Euro", "it", {"LOCATION", "ORGANIZATION", "MISC"});
    // MISC is left out although the request names it and the pipeline finds "Euro", so two of the
    // three entities remain.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].entity_type, "ORGANIZATION");
    EXPECT_EQ(results[1].entity_type, "LOCATION");
    EXPECT_EQ(results[1].recognizer_name, "SpacyRecognizer");
    // Only what is requested comes back.
    EXPECT_EQ(engine.analyze("Acme a Roma", "it", {"LOCATION"}).size(), 1u);
}

TEST(AnalyzerEngine, SelectionFollowsLanguageAndRequestedEntities) {
    AnalyzerEngine engine(fake_engine(), {"it", "en"});
    engine.registry().add_recognizer(code_recognizer(0.9, {}, "en"));
    // Created before analyze() so that the warning is captured. An entity that nobody serves only
    // causes a warning as long as another requested one can be served.
    detectors_testing::LogCapture log("analyzer");
    EXPECT_EQ(engine.analyze("20121", "en", {"CODE", "NOTHING"}).size(), 1u);
    EXPECT_EQ(log.lines(), QStringList({"WARNING  analyzer  Entity NOTHING doesn't have the "
                                        "corresponding recognizer in language : en"}));
    // The only CODE recognizer serves English: nothing can serve the Italian request.
    EXPECT_THROW(engine.analyze("20121", "it", {"CODE"}), base::ValueError);
    // Selection fails before any pipeline runs; a language without a pipeline fails in the NLP
    // step.
    engine.registry().add_recognizer(code_recognizer(0.9, {}, "fr"));
    // The recognizer just added lets selection succeed for French, so the missing pipeline is what
    // raises the KeyError.
    EXPECT_THROW(engine.analyze("20121", "fr", {"CODE"}), base::KeyError);
    EXPECT_THROW(engine.registry().add_recognizer(nullptr), base::ValueError);
}

}  // namespace
