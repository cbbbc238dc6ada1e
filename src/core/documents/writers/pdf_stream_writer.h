#pragma once

#include "core/documents/writers/pdf_mappings.h"

#include <QString>

#include <qpdf/QPDFObjectHandle.hh>

#include <vector>

namespace core::documents::writers {

struct StreamReplacementResult {
    QString destination;  // the output path as given
    QString strategy;     // "stream-replacement"
    int replaced_count;   // occurrences replaced, all pages, streams and triples together
};

// Writes a copy of the source whose pages keep their drawing, with every original replaced by
// its alias in the text that the pages and their forms show (PdfTextRewriter: read through the
// fonts, only the strings holding an original change, the alias in the font's own codes), and
// the rest of the document cleaned the same way (clean_document: metadata, annotations,
// outlines, forms; JavaScript, attachments and thumbnails removed). The count adds both. Text
// that the rewriter does not find (drawn out of reading order) stays: the caller checks the
// written file. Every error throws RuntimeError "Failed to process PDF at <source>: <cause>",
// and nothing is written then; so does a page on which an original was found whose alias its
// font cannot show ("page N: the font cannot show ...").
StreamReplacementResult write_anonymized_pdf_stream(const QString &source_pdf_path,
                                                    const QString &output_path,
                                                    const MappingTriples &mappings);

// The content streams of a page in drawing order: its /Contents stream, or the elements of its
// /Contents array; none without /Contents.
std::vector<QPDFObjectHandle> _iter_content_streams(QPDFObjectHandle page);

}  // namespace core::documents::writers
