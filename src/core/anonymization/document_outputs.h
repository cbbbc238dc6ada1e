#pragma once

// Anonymizes a loaded document in its three forms: the plain text through the anonymizer, the
// Markdown and HTML forms by applying the session's mappings, so all carry the same aliases.

#include "core/anonymization/anonymizer.h"
#include "core/anonymization/session.h"
#include "core/anonymization/text_replacement.h"
#include "core/documents/readers/document_models.h"

#include <QSet>
#include <QString>

#include <vector>

namespace core::anonymization {

// Throws whatever the anonymizer throws; no document is made then.
documents::readers::AnonymizedDocument anonymize_loaded_document(
    const documents::readers::LoadedDocument &loaded, Anonymizer &anonymizer,
    const AnonymizeOptions &anonymize_kwargs = {});

}  // namespace core::anonymization
