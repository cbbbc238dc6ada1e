#include "analyzer/analyzer_engine.h"

#include "analyzer/context_enhancer.h"
#include "analyzer/pattern_recognizer.h"
#include "analyzer/predefined/predefined_recognizers.h"
#include "analyzer/spacy_recognizer.h"

namespace analyzer {

AnalyzerEngine::AnalyzerEngine(std::shared_ptr<const NlpEngine> nlp_engine,
                               QStringList supported_languages, double default_score_threshold)
    : nlp_engine_(std::move(nlp_engine)),
      supported_languages_(std::move(supported_languages)),
      default_score_threshold_(default_score_threshold) {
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
    const NlpArtifacts artifacts = nlp_engine_->process_text(for_ner, language);

    std::vector<RecognizerResult> results;
    for (const auto &recognizer : recognizers) {
        const bool pattern = dynamic_cast<const PatternRecognizer *>(recognizer.get()) != nullptr;
        for (RecognizerResult &result :
             recognizer->analyze(pattern ? text : for_ner, entities, artifacts)) {
            if (result.recognizer_identifier.isEmpty()) {
                result.recognizer_identifier = recognizer->id();
            }
            if (result.recognizer_name.isEmpty()) result.recognizer_name = recognizer->name();
            results.push_back(std::move(result));
        }
    }
    ContextEnhancer::enhance(results, artifacts, recognizers);
    results = EntityRecognizer::remove_duplicates(std::move(results));

    const double threshold = score_threshold.value_or(default_score_threshold_);
    std::erase_if(results, [&](const RecognizerResult &r) { return r.score < threshold; });
    return results;
}

}  // namespace analyzer
