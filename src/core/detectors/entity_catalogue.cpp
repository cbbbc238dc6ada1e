/*
 * Answers which entity types to offer for a set of languages and what label to show for each,
 * combining the header's tables with translations and the stored working languages.
 */
#include "core/detectors/entity_catalogue.h"

#include "core/i18n.h"
#include "core/language_manager.h"

#include <QSet>

namespace core::detectors {

QString get_entity_label(const QString &entity_type) {
    const QString key = QStringLiteral("entity.") + entity_type;
    const QString text = t(key);
    // An empty text and the key handed back both count as untranslated.
    if (!text.isEmpty() && text != key) return text;
    return ENTITY_LABELS.value(entity_type, entity_type);
}

QStringList get_selected_language_codes(const QSettings *) { return get_working_languages(); }

QStringList country_specific_entity_types_for_language(const QString &language_code) {
    return COUNTRY_SPECIFIC_ENTITY_TYPES.value(language_code);
}

QStringList get_entity_types_for_languages(const QStringList &language_codes) {
    QStringList types;
    QSet<QString> seen;
    // The set only detects repeats; the list carries the order. For "it" and "en" the result has
    // 13 + 9 + 7 = 29 types, and "it" given twice still gives 22.
    const auto add = [&](const QStringList &candidates) {
        for (const QString &type : candidates) {
            if (!seen.contains(type)) {
                seen.insert(type);
                types.append(type);
            }
        }
    };
    add(BASE_ENTITY_TYPES);
    for (const QString &code : language_codes)
        add(country_specific_entity_types_for_language(code));
    return types;
}

QStringList get_entity_types_for_selected_languages(const QSettings *settings) {
    return get_entity_types_for_languages(get_selected_language_codes(settings));
}

}  // namespace core::detectors
