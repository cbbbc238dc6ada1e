#pragma once

#include "core/documents/readers/document_models.h"

#include <QString>

namespace core::documents::writers {

// Writes the anonymized document as a new DOCX built from its HTML form (else its Markdown,
// else its plain text): headings, paragraphs, "List Bullet" items and tables, in order. The
// source file is never opened. Creates the destination's missing folders; replaces an existing
// file only once the new one is complete. Answers `output_path` unchanged. Throws OSError
// (folders, writing) and ValueError (a text that XML cannot hold, such as a control character).
QString write_anonymized_docx(const documents::readers::AnonymizedDocument &anonymized,
                              const QString &output_path);

}  // namespace core::documents::writers
