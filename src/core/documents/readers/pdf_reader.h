#pragma once

#include "core/documents/readers/document_models.h"

#include <QString>

namespace core::documents::readers {

// The text layer when it gives at least 30 characters once trimmed, else OCR of every page
// rendered at scale 2.0 (lower for a page too large for a bounded picture); structured into
// Markdown and HTML. With the text layer, the pages that give no text or none that decodes are
// read by OCR in their place, and what the pictures of the other pages show after their text.
// A page that cannot be rendered is named in a warning and the other pages are read. Throws the
// opening errors of the file (those of base::RegularFile, ValueError for a damaged file or one
// without pages, PermissionError) and, when the text layer is blank, the OCR error.
LoadedDocument load_pdf_document(const QString &path);
QString read_pdf(const QString &path);

}  // namespace core::documents::readers
