#pragma once

#include "analyzer/entity_recognizer.h"

namespace analyzer {

// Reports the NER pipeline's entities (from the NLP artifacts) that are both requested and
// supported, with the score the NLP engine gave them.
class SpacyRecognizer : public EntityRecognizer {
public:
    SpacyRecognizer(QString supported_language, QStringList supported_entities);

    std::vector<RecognizerResult> analyze(const QString &text, const QStringList &entities,
                                          const NlpArtifacts &nlp_artifacts) const override;
};

}  // namespace analyzer
