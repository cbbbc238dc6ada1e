#pragma once

#include "analyzer/nlp_artifacts.h"

#include <QString>
#include <QStringList>

namespace analyzer {

// Runs a language's pipeline over a text. The analyzer engine owns one; tests use fakes.
class NlpEngine {
public:
    virtual ~NlpEngine() = default;
    // Throws base::KeyError for a language without a pipeline.
    virtual NlpArtifacts process_text(const QString &text, const QString &language) const = 0;
    virtual QStringList supported_languages() const = 0;
    // The entity types the NER recognizer may report.
    virtual QStringList supported_entities() const = 0;
};

}  // namespace analyzer
