#pragma once

#include "core/documents/writers/pdf_mappings.h"

#include <QList>
#include <QString>

namespace core::documents::writers {

// What a written copy of a source PDF is checked against.
struct PdfSourceFacts {
    int pages = 0;
    MappingTriples held;    // the triples whose originals the source's text layer holds
    QList<int> ocr_pages;   // the pages on which only OCR can find an original
};

// Reads the facts of the source for these triples; throws RuntimeError when it cannot be read.
PdfSourceFacts read_source_facts(const QString &source_pdf_path, const MappingTriples &triples);

// The one check that decides whether a written PDF holds no original: not in the text of any
// page, not in any object of the file once decoded, and, when the pages show pictures of the
// source (`source` given and `keeps_source_pixels`), not in what OCR reads on the source's
// pages that only OCR can read. `source` absent: the file was made from the anonymized text
// alone, and every original that no alias holds must be absent. Throws RuntimeError
// `leak_message` when an original is found, and RuntimeError naming the difference when the
// page count is not the source's.
void check_written_pdf(const QString &written_path, const MappingTriples &triples,
                       const PdfSourceFacts *source, bool keeps_source_pixels,
                       const QString &leak_message);

}  // namespace core::documents::writers
