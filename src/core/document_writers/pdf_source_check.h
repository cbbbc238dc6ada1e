#pragma once

#include <QString>

namespace core::document_writers {

// Refuses a source that no strategy could anonymize faithfully, before anything is written: a
// file that cannot be opened, one protected by a password, one without pages, and a damaged
// one (a cross-reference table that needs repair, a content stream that cannot be decoded),
// whose repaired reading could lose what the pages show. Throws RuntimeError
// "PDF non leggibile (<reason>): <path>".
void check_source_pdf(const QString &pdf_path);

}  // namespace core::document_writers
