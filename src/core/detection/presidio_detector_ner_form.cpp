/*
 * Runs the wrapped NER engine or recognizer on the NER form of a text and maps the offsets it
 * returns back to the text that was passed in. Each call builds its own form, so the adaptors keep
 * no state between calls.
 */
#include "core/detection/presidio_detector_ner_form.h"

#include "core/detection/text_normalizer.h"

namespace core::detection {

NerFormNlpEngine::NerFormNlpEngine(std::shared_ptr<const analyzer::NlpEngine> inner)
    : inner_(std::move(inner)) {}

analyzer::NlpArtifacts NerFormNlpEngine::process_text(const QString &text,
                                                      const QString &language) const {
    const NormalizedText form = ner_form(text);
    analyzer::NlpArtifacts artifacts = inner_->process_text(form.text, language);
    for (analyzer::NlpEntity &entity : artifacts.entities)
        std::tie(entity.start, entity.end) = translate_span(form, entity.start, entity.end);
    for (analyzer::NlpToken &token : artifacts.tokens) {
        // The length is recomputed from both translated ends, because a token may cover a
        // different number of characters in the two texts.
        const auto [start, end] = translate_span(form, token.idx, token.idx + token.length);
        token.idx = start;
        token.length = end - start;
    }
    return artifacts;
}

// The base class is initialized before inner_, so the reads through inner happen before it is
// moved from. The pointer must not be null.
NerFormRecognizer::NerFormRecognizer(std::shared_ptr<analyzer::EntityRecognizer> inner)
    : EntityRecognizer(inner->supported_entities(), inner->name(), inner->supported_language(),
                       inner->context(), inner->version()),
      inner_(std::move(inner)) {}

std::vector<analyzer::RecognizerResult> NerFormRecognizer::analyze(
    const QString &text, const QStringList &entities,
    const analyzer::NlpArtifacts &nlp_artifacts) const {
    const NormalizedText form = ner_form(text);
    std::vector<analyzer::RecognizerResult> results =
        inner_->analyze(form.text, entities, nlp_artifacts);
    for (analyzer::RecognizerResult &result : results)
        std::tie(result.start, result.end) = translate_span(form, result.start, result.end);
    return results;
}

}  // namespace core::detection
