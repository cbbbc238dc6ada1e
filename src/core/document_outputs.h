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

}  // namespace core
