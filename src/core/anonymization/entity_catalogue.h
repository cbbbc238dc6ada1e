#pragma once

// Which entity types the program offers for a set of languages, and how each is shown.

#include <QHash>
#include <QString>
#include <QStringList>

class QSettings;

namespace core::anonymization {

// Each table is built on its first use, so it is ready for any caller, the static initialisers
// of other files included.

// The 13 types offered for every language, in order.
const QStringList &BASE_ENTITY_TYPES();

// Language code -> that language's country-specific types, in order.
const QHash<QString, QStringList> &COUNTRY_SPECIFIC_ENTITY_TYPES();

// Entity type -> default display label, for the 42 types above.
const QHash<QString, QString> &ENTITY_LABELS();

// The catalogue text of "entity.<type>", else the default label, else the type itself.
QString get_entity_label(const QString &entity_type);

// The working languages in their stored order. `settings` is accepted for callers that hold a
// store; the working-language lookup always reads the default one.
QStringList get_selected_language_codes(const QSettings *settings = nullptr);

// Empty for a code outside the table (codes are compared exactly).
QStringList country_specific_entity_types_for_language(const QString &language_code);

// The base types, then each language's country types in the order of the codes, each once.
QStringList get_entity_types_for_languages(const QStringList &language_codes);

QStringList get_entity_types_for_selected_languages(const QSettings *settings = nullptr);

}  // namespace core::anonymization
