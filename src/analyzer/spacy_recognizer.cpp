/*
 * Turns entities already found by the NLP engine into recognizer results, without looking at the
 * text itself. The artifacts must therefore come from the same text as the request.
 */
#include "analyzer/spacy_recognizer.h"

namespace analyzer {

SpacyRecognizer::SpacyRecognizer(QString supported_language, QStringList supported_entities)
    : EntityRecognizer(std::move(supported_entities), QStringLiteral("SpacyRecognizer"),
                       std::move(supported_language)) {}

std::vector<RecognizerResult> SpacyRecognizer::analyze(const QString &, const QStringList &entities,
                                                       const NlpArtifacts &nlp_artifacts) const {
    std::vector<RecognizerResult> results;
    for (const NlpEntity &entity : nlp_artifacts.entities) {
        // Artifact order is kept, and an entity listed twice is reported twice.
        if (entities.contains(entity.entity_type) &&
            supported_entities().contains(entity.entity_type)) {
            results.push_back({entity.entity_type, entity.start, entity.end, entity.score, {}, {}});
        }
    }
    return results;
}

}  // namespace analyzer
