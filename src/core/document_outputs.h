#pragma once

// Anonymizes a loaded document in its three forms: the plain text through the anonymizer, the
// Markdown and HTML forms by applying the session's mappings, so all carry the same aliases.

#include "core/anonymizer.h"
#include "core/document_readers/document_models.h"
#include "core/session.h"
#include "core/text_replacement.h"

#include <QSet>
#include <QString>

#include <vector>

namespace core {

// Throws whatever the anonymizer throws; no document is made then.
document_readers::AnonymizedDocument anonymize_loaded_document(
    const document_readers::LoadedDocument &loaded, Anonymizer &anonymizer,
    const AnonymizeOptions &anonymize_kwargs = {});

// Replaces each original by its alias, longest original first, skipping excluded originals and
// entity types. An inserted alias is not searched again for shorter originals. In the HTML form
// originals written with character references are found too and aliases are inserted escaped.
QString _apply_existing_mappings(const QString &text, const std::vector<Mapping> &mappings,
                                 const QSet<QString> &excluded_originals = {},
                                 const QSet<QString> &excluded_categories = {},
                                 TextForm form = TextForm::PLAIN);

}  // namespace core
