#pragma once

// Turns one text into its anonymized form: findings of the detector plus the user's forced words,
// less what the user excluded, overlaps settled, each replaced by the session's alias.

#include "core/anonymization/alias_provider.h"
#include "core/anonymization/session.h"
#include "core/detection/detected_entity.h"
#include "core/detection/entity_detector.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace core::anonymization {

class TakenAliases;

struct AnonymizeOptions {
    QString language = QStringLiteral("it");
    // none: no type filter; an empty list keeps only forced findings.
    std::optional<QStringList> enabled_entity_types{};
    QSet<QString> excluded_mappings{};     // originals kept as they are in this call
    QSet<QString> excluded_categories{};   // entity types kept as they are ("FORCED" too)
    QSet<QString> permanent_exclusions{};  // texts never anonymized
    QSet<QString> forced_words{};          // matched ignoring case, also inside longer words
    QSet<QString> permanent_forced_words{};
};

class Anonymizer {
public:
    // Takes the process-wide detector, which is built on first use (loading the NER pipelines); its
    // failure reaches the caller, and the next construction tries again.
    Anonymizer(std::shared_ptr<Session> session,
               std::shared_ptr<anonymization::AliasProvider> alias_provider);
    // With a detector of the caller's own. Session, provider and detector are shared with the
    // caller and must not be null.
    Anonymizer(std::shared_ptr<Session> session,
               std::shared_ptr<anonymization::AliasProvider> alias_provider,
               std::shared_ptr<detection::EntityDetector> detector);

    // Throws whatever the detector, the provider or the session throw; pairs registered before a
    // failure stay in the session.
    //
    // Not safe to call from several threads at once: it registers pairs in the shared session
    // and draws aliases from the shared provider.
    QString anonymize(const QString &text, const AnonymizeOptions &options = {});

    const std::shared_ptr<Session> &session() const { return session_; }
    const std::shared_ptr<anonymization::AliasProvider> &alias_provider() const {
        return alias_provider_;
    }
    const std::shared_ptr<detection::EntityDetector> &detector() const { return detector_; }
    // Hands over a rebuilt detector (the main window's reload); must not be null. Not while an
    // anonymize() call runs.
    void set_detector(std::shared_ptr<detection::EntityDetector> detector);

private:
    QString alias_for(const detection::DetectedEntity &finding, const QString &language,
                      TakenAliases &taken);

    std::shared_ptr<Session> session_;
    std::shared_ptr<anonymization::AliasProvider> alias_provider_;
    std::shared_ptr<detection::EntityDetector> detector_;
};

}  // namespace core::anonymization
