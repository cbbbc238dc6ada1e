#pragma once

#include "core/documents/writers/pdf_original_search.h"
#include "core/documents/writers/pdf_text_rewriter.h"

#include <qpdf/QPDF.hh>

namespace core::documents::writers {

// Anonymizes what a PDF holds besides the drawing of its pages: the document's description
// (Info's title, author, subject and keywords, and the XMP packet) is removed; every other text
// string of every object (the rest of the Info dictionary, annotation texts and link addresses, outline titles, form
// values, attachment and destination names, the structure tree's /Alt, /T, /ActualText and
// /E), the XML streams (XMP metadata, XFA form data, rich texts) and the appearance streams of
// annotations and form fields, with the same originals and aliases as the pages. What cannot
// be rewritten goes: JavaScript, embedded files and their annotations, page thumbnails, and an
// appearance whose font cannot show an alias (viewers draw the field anew from its value).
// Answers the number of originals replaced.
int clean_document(QPDF &pdf, const OriginalSearch &search, PdfTextRewriter &rewriter);

}  // namespace core::documents::writers
