/*
 * Runs a language's pipeline over a text and converts the resulting document into NLP artifacts:
 * entities with mapped types and scores, and tokens copied field by field. The configuration
 * decides which labels are renamed, dropped or scored lower. The pipeline map is shared and
 * read-only, and it must not be null, because every query dereferences it.
 */
#include "analyzer/spacy_nlp_engine.h"

#include "base/errors.h"

#include <algorithm>

namespace analyzer {

QHash<QString, QString> NerModelConfiguration::default_mapping() {
    const QString person = QStringLiteral("PERSON"), location = QStringLiteral("LOCATION"),
                  organization = QStringLiteral("ORGANIZATION"),
                  date_time = QStringLiteral("DATE_TIME");
    // Several labels fold into one type, such as PER and PATIENT into PERSON, so the mapping
    // cannot be reversed.
    return {
        {QStringLiteral("PER"), person},
        {QStringLiteral("PERSON"), person},
        {QStringLiteral("PATIENT"), person},
        {QStringLiteral("STAFF"), person},
        {QStringLiteral("HCW"), person},
        {QStringLiteral("LOC"), location},
        {QStringLiteral("LOCATION"), location},
        {QStringLiteral("GPE"), location},
        {QStringLiteral("ORG"), organization},
        {QStringLiteral("HOSP"), organization},
        {QStringLiteral("PATORG"), organization},
        {QStringLiteral("HOSPITAL"), organization},
        {QStringLiteral("DATE"), date_time},
        {QStringLiteral("TIME"), date_time},
        {QStringLiteral("NORP"), QStringLiteral("NRP")},
        {QStringLiteral("AGE"), QStringLiteral("AGE")},
        {QStringLiteral("ID"), QStringLiteral("ID")},
        {QStringLiteral("EMAIL"), QStringLiteral("EMAIL")},
        {QStringLiteral("PHONE"), QStringLiteral("PHONE_NUMBER")},
    };
}

SpacyNlpEngine::SpacyNlpEngine(std::shared_ptr<const PipelineMap> nlp,
                               NerModelConfiguration configuration)
    : nlp_(std::move(nlp)), configuration_(std::move(configuration)) {}

NlpArtifacts SpacyNlpEngine::process_text(const QString &text, const QString &language) const {
    const auto found = std::find_if(nlp_->begin(), nlp_->end(),
                                    [&](const auto &entry) { return entry.first == language; });
    // An unknown language throws with the language in quotes, before any text is processed.
    if (found == nlp_->end()) throw base::KeyError(QStringLiteral("'%1'").arg(language));
    const nlp::Doc doc = found->second->process(text);

    NlpArtifacts artifacts;
    artifacts.language = language;
    const auto &ignored = configuration_.labels_to_ignore;
    for (const nlp::Entity &entity : doc.ents) {
        // The ignore set is tested against the raw label here and against the mapped type below.
        // Ignoring ORG drops that label alone, while ignoring ORGANIZATION also drops HOSP under
        // the default mapping.
        if (ignored.contains(entity.label)) continue;
        const QString type =
            configuration_.model_to_presidio_entity_mapping.value(entity.label, entity.label);
        if (ignored.contains(type)) continue;
        double score = configuration_.default_score;
        // The names are compared with the mapped type, not the model's label. With the default
        // numbers such an entity scores 0.85 * 0.4 = 0.34.
        if (configuration_.low_score_entity_names.contains(type)) {
            score *= configuration_.low_confidence_score_multiplier;
        }
        artifacts.entities.push_back({type, entity.start_char, entity.end_char, score});
    }
    artifacts.tokens.reserve(doc.tokens.size());
    for (const nlp::Token &token : doc.tokens) {
        artifacts.tokens.push_back(
            {token.text, token.idx, token.length, token.lemma, token.is_stop, token.is_punct});
    }
    return artifacts;
}

QStringList SpacyNlpEngine::supported_languages() const {
    QStringList languages;
    for (const auto &entry : *nlp_) languages << entry.first;
    return languages;
}

QStringList SpacyNlpEngine::supported_entities() const {
    QStringList entities;
    // Iterating a QHash yields its values, which repeat when labels share a type, hence the
    // contains test.
    for (const QString &type : configuration_.model_to_presidio_entity_mapping) {
        if (!configuration_.labels_to_ignore.contains(type) && !entities.contains(type)) {
            entities << type;
        }
    }
    // QHash has no defined order, so sorting is what makes the list stable between runs.
    entities.sort();
    return entities;
}

}  // namespace analyzer
