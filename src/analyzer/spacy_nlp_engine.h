#pragma once

#include "analyzer/ner_pipeline.h"
#include "analyzer/nlp_engine.h"

#include <QHash>
#include <QSet>

namespace analyzer {

// How NER labels become entity types, and the score every NER entity gets.
struct NerModelConfiguration {
    QHash<QString, QString> model_to_presidio_entity_mapping = default_mapping();
    QSet<QString> labels_to_ignore;
    double default_score = 0.85;
    QSet<QString> low_score_entity_names;
    double low_confidence_score_multiplier = 0.4;

    static QHash<QString, QString> default_mapping();
};

// Runs the pipeline of the requested language over the whole text. Unmapped labels (MISC) keep
// their name; the NER recognizer drops them because it does not support them.
class SpacyNlpEngine : public NlpEngine {
public:
    explicit SpacyNlpEngine(std::shared_ptr<const PipelineMap> nlp,
                            NerModelConfiguration configuration = {});

    NlpArtifacts process_text(const QString &text, const QString &language) const override;
    QStringList supported_languages() const override;
    QStringList supported_entities() const override;

private:
    std::shared_ptr<const PipelineMap> nlp_;
    NerModelConfiguration configuration_;
};

}  // namespace analyzer
