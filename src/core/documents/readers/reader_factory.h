#pragma once

#include "core/documents/readers/document_models.h"

#include <QSet>
#include <QString>

namespace core::documents::readers {

// Supported suffixes, lower-case with their dot; the four sets are disjoint.
const QSet<QString> &SUPPORTED_TEXT_EXTS();
const QSet<QString> &SUPPORTED_DOCX_EXTS();
const QSet<QString> &SUPPORTED_PDF_EXTS();
const QSet<QString> &SUPPORTED_IMAGE_EXTS();

// The lower-cased suffix of the path's file name: from its last dot to the end, when that dot
// is neither the name's first nor its last character; else "".
QString _suffix(const QString &path);

// Whether the suffix is supported; the file system is not touched.
bool is_supported(const QString &path);
// Reads the file with the reader of its suffix; the readers' errors pass through unchanged, and
// memory running out anywhere in reading is a MemoryError. An unsupported suffix throws
// ValueError "Estensione non supportata: <suffix>".
LoadedDocument load_document(const QString &path);
// The plain text of load_document(path).
QString read_document(const QString &path);

}  // namespace core::documents::readers
