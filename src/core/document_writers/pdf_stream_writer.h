#pragma once

#include "core/document_writers/pdf_mappings.h"

#include <QString>

#include <qpdf/QPDFObjectHandle.hh>

#include <vector>

namespace core::document_writers {

struct StreamReplacementResult {
    QString destination;  // the output path as given
    QString strategy;     // "stream-replacement"
    int replaced_count;   // occurrences replaced, all pages, streams and triples together
};

// Writes a copy of the source whose pages keep their drawing, with every original replaced by
// its alias inside the strings that the content streams show (Tj, TJ, ' and "), in the order of
// the triples, whatever the two lengths. Originals are sought as UTF-8 bytes and, for fonts of
// one byte per character, as Latin-1 bytes; a TJ array whose pieces together hold an original
// becomes one string. Streams are decoded before the search and stored anew, so compressed
// streams are handled too. Text drawn piece by piece (one string per syllable) is not found:
// the caller checks the written text. Every error, of any page, throws RuntimeError
// "Failed to process PDF at <source>: <cause>"; nothing is written then.
StreamReplacementResult write_anonymized_pdf_stream(const QString &source_pdf_path,
                                                    const QString &output_path,
                                                    const MappingTriples &mappings);

// The content streams of a page in drawing order: its /Contents stream, or the elements of its
// /Contents array; none without /Contents.
std::vector<QPDFObjectHandle> _iter_content_streams(QPDFObjectHandle page);

}  // namespace core::document_writers
