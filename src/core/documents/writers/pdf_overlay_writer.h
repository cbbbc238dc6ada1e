#pragma once

#include "core/documents/writers/pdf_mappings.h"

#include <QString>

namespace core::documents::writers {

// Writes every page of the source as a picture rendered at scale 2.0 on a page of the same
// size, with a white box over every place where an original stands and its alias written in
// the box as text. Places are the phrase matches among the page's words and, besides them,
// every other occurrence of an original in the page's text (inside a longer hyphenated word,
// say), so that no original found in the text layer stays visible; on a page whose pictures, or
// a text layer that does not decode, hide where an original stands, also every occurrence that
// OCR reads there (so OCR must be available for such pages). Answers the number of boxes
// painted. The output's only text is the aliases. Throws what reading, drawing and writing throw;
// ValueError for an alias that the Helvetica fallback cannot write.
int _write_overlay_pdf(const QString &source_pdf_path, const QString &output_path,
                       const MappingTriples &mappings);

// White boxes only, nothing written in them.
int _write_removal_overlay_pdf(const QString &source_pdf_path, const QString &output_path,
                               const MappingTriples &mappings);

}  // namespace core::documents::writers
