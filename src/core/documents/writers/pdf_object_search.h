#pragma once

#include "core/documents/writers/pdf_mappings.h"

#include <QString>

namespace core::documents::writers {

// The triples whose originals some decoded object of the PDF holds (empty: clean), found as
// OriginalSearch finds them (letter case and runs of white space aside): every string as a text
// string (PDFDocEncoding, UTF-16BE, UTF-8) and as Latin-1 bytes, every name, and every stream
// but the pixels of pictures after decoding, read as UTF-8, as Latin-1 and, after a byte-order
// mark, as UTF-16. What the pages draw through their fonts is not read here: that is the text
// layer's check, and what pictures show is OCR's. Throws
// RuntimeError "PDF non leggibile (...)" when the file cannot be opened.
MappingTriples originals_in_decoded_objects(const QString &pdf_path, const MappingTriples &triples);

}  // namespace core::documents::writers
