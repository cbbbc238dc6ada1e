#pragma once

#include "core/documents/readers/document_models.h"

#include <QString>

namespace core::documents::readers {

// Reads the body of a DOCX file (paragraphs and tables, in order) into plain text, Markdown and
// HTML. Headers, footers, notes, comments and block-level content controls are not read. The
// package's errors (see open_docx) reach the caller.
LoadedDocument load_docx_document(const QString &path);
QString read_docx(const QString &path);

}  // namespace core::documents::readers
