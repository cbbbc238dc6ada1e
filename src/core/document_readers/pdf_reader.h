#pragma once

#include "core/document_readers/document_models.h"

#include <QString>

namespace core::document_readers {

// The text layer when it gives at least 30 characters once trimmed, else OCR of every page
// rendered at scale 2.0; structured into Markdown and HTML. Throws the opening errors of the file
// (FileNotFoundError, ValueError, PermissionError) and, when the text layer is blank, the OCR
// error.
LoadedDocument load_pdf_document(const QString &path);
QString read_pdf(const QString &path);

}  // namespace core::document_readers
