/*
 * Implements the helpers that the recognizer tests share. One path calls a recognizer directly,
 * the other builds an analyzer engine with a fake pipeline and lets it apply context words and a
 * threshold; both end in the same conversion, which sorts the results and cuts the matched text
 * out of the input. The body of the table test also lives here, once, while each test file
 * supplies its own rows.
 */
#include "recognizer_harness.h"

#include "analyzer/analyzer_engine.h"
#include "analyzer/spacy_nlp_engine.h"
#include "base/text.h"

#include <algorithm>

namespace recognizer_testing {
namespace {

using analyzer::RecognizerResult;

// Orders by start, then entity, so a DNI comes before a NIF found at the same place. Results equal
// in both keep the order they came in, because the sort is stable.
std::vector<Found> to_found(const std::vector<RecognizerResult> &results, const QString &text) {
    std::vector<RecognizerResult> sorted = results;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        return a.start != b.start ? a.start < b.start : a.entity_type < b.entity_type;
    });
    std::vector<Found> found;
    for (const auto &r : sorted) {
        // The offsets count code points, while QString is indexed in UTF-16 units: in "😀 333
        // 1234567" the number starts at 2, but at index 3 of the QString.
        found.push_back({r.entity_type, base::text::cp_slice(text, r.start, r.end), r.score});
    }
    return found;
}

}  // namespace

TEST_P(RecognizerTable, FindsWhatItsPatternAndValidatorAccept) {
    EXPECT_EQ(found_by(GetParam().make(), GetParam().text), GetParam().expected);
}

std::string case_label(const testing::TestParamInfo<Case> &info) { return info.param.label; }

std::shared_ptr<analyzer::testing::FakePipeline> fake_pipeline(
    std::vector<std::pair<QString, QString>> entities) {
    static const QStringList stop_words = {"il", "la", "di",  "del", "è",   "a",   "the",
                                           "is", "of", "my",  "der", "die", "ist", "le",
                                           "de", "du", "est", "el",  "es",  "mi",  "su"};
    return std::make_shared<analyzer::testing::FakePipeline>(std::move(entities), stop_words);
}

std::vector<Found> found_by(const core::detection::RecognizerPtr &recognizer, const QString &text) {
    return to_found(recognizer->analyze(text, recognizer->supported_entities(), {}), text);
}

std::vector<Found> analyzed(const std::vector<core::detection::RecognizerPtr> &recognizers,
                            const QString &language, const QString &text, double threshold) {
    auto pipelines = std::make_shared<analyzer::PipelineMap>();
    // The key must be the language later passed to analyze, as the engine looks its pipeline up by
    // language.
    pipelines->emplace_back(language, fake_pipeline());
    // A new engine for each call, so recognizers registered by one check cannot add results to the
    // next.
    analyzer::AnalyzerEngine engine(std::make_shared<analyzer::SpacyNlpEngine>(pipelines),
                                    {language});
    QStringList entities;
    for (const auto &recognizer : recognizers) {
        engine.registry().add_recognizer(recognizer);
        entities << recognizer->supported_entities();
    }
    entities.removeDuplicates();
    return to_found(engine.analyze(text, language, entities, threshold), text);
}

QStringList entities_for(const std::vector<core::detection::RecognizerPtr> &recognizers,
                         const QString &language) {
    QStringList entities;
    for (const auto &r : recognizers) {
        // Reports a wrong language without stopping the loop, so the list is still compared in
        // full. Duplicates are kept on purpose of that comparison: an entity served twice appears
        // twice.
        EXPECT_EQ(r->supported_language(), language)
            << r->supported_entities().front().toStdString();
        entities << r->supported_entities();
    }
    return entities;
}

}  // namespace recognizer_testing
