#pragma once

// The replacement step of the document outputs, which tests check on its own.

#include "core/anonymization/session.h"
#include "core/anonymization/text_replacement.h"

#include <QSet>
#include <QString>

#include <vector>

namespace core::anonymization {

// Replaces each original by its alias, longest original first, skipping excluded originals and
// entity types. An inserted alias is not searched again for shorter originals. In the HTML form
// originals written with character references are found too and aliases are inserted escaped.
QString _apply_existing_mappings(const QString &text, const std::vector<Mapping> &mappings,
                                 const QSet<QString> &excluded_originals = {},
                                 const QSet<QString> &excluded_categories = {},
                                 TextForm form = TextForm::PLAIN);

}  // namespace core::anonymization
