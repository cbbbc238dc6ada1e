#pragma once

#include "analyzer/nlp_engine.h"
#include "analyzer/recognizer_registry.h"

#include <memory>
#include <optional>

namespace analyzer {

// Runs the recognizers of a language over a text: selection by language and requested entities,
// the NLP pipeline, every selected recognizer, context words, de-duplication and the threshold.
class AnalyzerEngine {
public:
    // The registry starts with the predefined recognizers of the supported languages, then one
    // NER recognizer per language of the NLP engine.
    AnalyzerEngine(std::shared_ptr<const NlpEngine> nlp_engine, QStringList supported_languages,
                   double default_score_threshold = 0.0);

    // An empty entity list selects every recognizer of the language. Results are ordered by score
    // (desc), start, length (desc); a result is kept when its score is at least the threshold.
    // `ner_text`, when given, is a form of `text` of the same length (so with the same offsets)
    // prepared for the NER models: the NLP pipeline and every recognizer that is not a pattern
    // recognizer read it; the pattern recognizers read `text`.
    std::vector<RecognizerResult> analyze(const QString &text, const QString &language,
                                          const QStringList &entities = {},
                                          std::optional<double> score_threshold = {},
                                          const std::optional<QString> &ner_text = {}) const;

    RecognizerRegistry &registry() { return registry_; }
    const RecognizerRegistry &registry() const { return registry_; }
    const QStringList &supported_languages() const { return supported_languages_; }

private:
    std::shared_ptr<const NlpEngine> nlp_engine_;
    QStringList supported_languages_;
    double default_score_threshold_;
    RecognizerRegistry registry_;
};

}  // namespace analyzer
