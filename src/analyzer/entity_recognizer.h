#pragma once

#include "analyzer/nlp_artifacts.h"
#include "analyzer/recognizer_result.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace analyzer {

// Base of every recognizer the analyzer runs. A recognizer is complete once constructed:
// subclasses that need a model load it in their own constructor.
class EntityRecognizer {
public:
    static constexpr double MIN_SCORE = 0.0;
    static constexpr double MAX_SCORE = 1.0;

    EntityRecognizer(QStringList supported_entities, QString name,
                     QString supported_language = QStringLiteral("en"), QStringList context = {},
                     QString version = QStringLiteral("0.0.1"));
    virtual ~EntityRecognizer() = default;
    EntityRecognizer(const EntityRecognizer &) = delete;
    EntityRecognizer &operator=(const EntityRecognizer &) = delete;

    virtual std::vector<RecognizerResult> analyze(const QString &text, const QStringList &entities,
                                                  const NlpArtifacts &nlp_artifacts) const = 0;
    // False for a recognizer that reads only the text: the engine runs it while the NLP pipeline
    // works, with empty artifacts.
    virtual bool reads_nlp_artifacts() const { return true; }

    const QStringList &supported_entities() const { return supported_entities_; }
    const QString &name() const { return name_; }
    const QString &supported_language() const { return supported_language_; }
    const QStringList &context() const { return context_; }
    const QString &version() const { return version_; }
    // Unique per object in the process: name, "_", a serial number.
    const QString &id() const { return id_; }

    // Collapses exact duplicates, orders by score (desc), start, length (desc), and drops
    // zero scores and results contained in a kept result of the same entity type.
    static std::vector<RecognizerResult> remove_duplicates(std::vector<RecognizerResult> results);

private:
    QStringList supported_entities_;
    QString name_;
    QString supported_language_;
    QStringList context_;
    QString version_;
    QString id_;
};

}  // namespace analyzer
