/*
 * Keeps the recognizers in the order they were added and picks those that fit a request by
 * language and entity. An entity that goes unserved is logged, and a request that selects nothing
 * at all is an error.
 */
#include "analyzer/recognizer_registry.h"

#include "base/errors.h"
#include "base/log.h"

#include <algorithm>

namespace analyzer {

void RecognizerRegistry::add_recognizer(std::shared_ptr<EntityRecognizer> recognizer) {
    if (!recognizer)
        throw base::ValueError(QStringLiteral("Input is not of type EntityRecognizer"));
    recognizers_.push_back(std::move(recognizer));
}

RecognizerRegistry::Recognizers RecognizerRegistry::get_recognizers(const QString &language,
                                                                    const QStringList &entities,
                                                                    bool all_fields) const {
    Recognizers selected;
    for (const auto &recognizer : recognizers_) {
        if (recognizer->supported_language() != language) continue;
        // With all_fields set, the entity list is not consulted at all.
        const bool serves =
            all_fields || std::any_of(entities.begin(), entities.end(), [&](const QString &entity) {
                return recognizer->supported_entities().contains(entity);
            });
        if (serves) selected.push_back(recognizer);
    }
    if (!all_fields) {
        for (const QString &entity : entities) {
            // The search runs over the selected recognizers, so an entity served in another
            // language alone still counts as unserved here.
            const bool served = std::any_of(selected.begin(), selected.end(), [&](const auto &r) {
                return r->supported_entities().contains(entity);
            });
            if (!served) {
                base::log::get_logger(QStringLiteral("analyzer"))
                    .warning(base::log::percent_format(
                        QStringLiteral(
                            "Entity %s doesn't have the corresponding recognizer in language : %s"),
                        {entity, language}));
            }
        }
    }
    // An empty entity list without all_fields also ends here, since nothing can serve it.
    if (selected.empty()) {
        throw base::ValueError(
            QStringLiteral("No matching recognizers were found to serve the request."));
    }
    return selected;
}

}  // namespace analyzer
