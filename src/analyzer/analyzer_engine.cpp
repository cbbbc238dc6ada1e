/*
 * Finds entities in a text by running the recognizers registered for its language and merging what
 * they return. Recognizers that need only the text run on two threads while the NLP pipeline works
 * on a third; those that read its artifacts follow once it is done. The combined results then pass
 * through context enhancement, de-duplication and the score threshold, in that order.
 */
#include "analyzer/analyzer_engine.h"

#include "analyzer/context_enhancer.h"
#include "analyzer/pattern_recognizer.h"
#include "analyzer/predefined/predefined_recognizers.h"
#include "analyzer/spacy_recognizer.h"

#include <atomic>
#include <future>

namespace analyzer {

AnalyzerEngine::AnalyzerEngine(std::shared_ptr<const NlpEngine> nlp_engine,
                               QStringList supported_languages, double default_score_threshold)
    : nlp_engine_(std::move(nlp_engine)),
      supported_languages_(std::move(supported_languages)),
      default_score_threshold_(default_score_threshold) {
    // Reads the member, because the parameter of the same name has been moved from.
    for (auto &recognizer : predefined::predefined_recognizers(supported_languages_)) {
        registry_.add_recognizer(std::move(recognizer));
    }
    const QStringList ner_entities = nlp_engine_->supported_entities();
    for (const QString &language : nlp_engine_->supported_languages()) {
        registry_.add_recognizer(std::make_shared<SpacyRecognizer>(language, ner_entities));
    }
}

std::vector<RecognizerResult> AnalyzerEngine::analyze(
    const QString &text, const QString &language, const QStringList &entities,
    std::optional<double> score_threshold, const std::optional<QString> &ner_text) const {
    const auto recognizers = registry_.get_recognizers(language, entities, entities.isEmpty());
    const QString &for_ner = ner_text ? *ner_text : text;
    // The recognizers that read only the text run while the pipeline works on another thread
    // (should one of them throw, the future's destructor still waits for the pipeline).
    std::future<NlpArtifacts> pending = std::async(std::launch::async, [&] {
        return nlp_engine_->process_text(for_ner, language);
    });
    // One slot per recognizer, sized up front: the threads write to different elements without a
    // lock, and results are gathered in registry order whichever thread ends first.
    std::vector<std::vector<RecognizerResult>> found(recognizers.size());
    const auto run = [&](std::size_t i, const NlpArtifacts &artifacts) {
        const auto &recognizer = recognizers[i];
        const bool pattern = dynamic_cast<const PatternRecognizer *>(recognizer.get()) != nullptr;
        found[i] = recognizer->analyze(pattern ? text : for_ner, entities, artifacts);
    };
    // This thread and a helper share them, so that one slow recognizer (the phone numbers') does
    // not hold up the rest.
    std::atomic<std::size_t> next{0};
    const auto run_text_only = [&] {
        // The atomic increment hands each index to one thread only. Recognizers that need
        // artifacts are passed over here and run below.
        for (std::size_t i = next++; i < recognizers.size(); i = next++) {
            if (!recognizers[i]->reads_nlp_artifacts()) run(i, NlpArtifacts{});
        }
    };
    std::future<void> helper = std::async(std::launch::async, run_text_only);
    run_text_only();
    // Waits until the helper's slots are filled and rethrows an exception raised there.
    helper.get();
    const NlpArtifacts artifacts = pending.get();
    for (std::size_t i = 0; i < recognizers.size(); ++i) {
        if (recognizers[i]->reads_nlp_artifacts()) run(i, artifacts);
    }

    std::vector<RecognizerResult> results;
    for (std::size_t i = 0; i < recognizers.size(); ++i) {
        for (RecognizerResult &result : found[i]) {
            if (result.recognizer_identifier.isEmpty()) {
                result.recognizer_identifier = recognizers[i]->id();
            }
            if (result.recognizer_name.isEmpty()) result.recognizer_name = recognizers[i]->name();
            results.push_back(std::move(result));
        }
    }
    // De-duplication and the threshold come later, so both judge the scores as the enhancer leaves
    // them.
    ContextEnhancer::enhance(results, artifacts, recognizers);
    results = EntityRecognizer::remove_duplicates(std::move(results));

    // The default applies only when no threshold was passed; an explicit 0 overrides it.
    const double threshold = score_threshold.value_or(default_score_threshold_);
    std::erase_if(results, [&](const RecognizerResult &r) { return r.score < threshold; });
    return results;
}

}  // namespace analyzer
