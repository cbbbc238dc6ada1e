#pragma once

#include <QString>

namespace core::documents::writers {

// Refuses a source that no strategy could anonymize faithfully, before anything is written: a
// file that cannot be opened, one protected by a password, one without pages, and a damaged
// one (a cross-reference table that needs repair, a content stream that cannot be decoded),
// whose repaired reading could lose what the pages show. What qpdf only warns about (a wrong
// object count in the trailer, as every pdfunite output has) is no reason to refuse. The
// message is "PDF non leggibile (<reason>): <path>", thrown as FileNotFoundError for a missing
// file, OSError for one that cannot be read and ValueError for the others: never as the
// RuntimeError of a strategy that failed, since no other strategy can do better.
void check_source_pdf(const QString &pdf_path);

// Whether the path names a readable regular file that is no PDF: "%PDF-" does not stand within
// its first 1024 bytes, where readers look for it. False for a missing file, a folder or a
// device.
bool _is_other_kind_of_file(const QString &path);

}  // namespace core::documents::writers
