#pragma once

#include <QList>
#include <QString>

namespace core::documents::writers {

// Whether any page of the PDF shows something: text other than white space, an image, or a
// painted line, rectangle or curve. False for a file without pages or that cannot be read;
// never throws.
bool _pdf_has_visible_content(const QString &pdf_path);

// The 0-based pages that draw a picture (a scan under an invisible text layer, a photo on a
// text page), or are too damaged to tell: their text layer does not say all that they show.
// Throws RuntimeError when the file cannot be read.
QList<int> _pages_showing_pictures(const QString &pdf_path);

// The 0-based pages on which no text layer says where an original stands, so that only OCR
// can find it: those of `_pages_showing_pictures` and those whose text layer does not decode.
// Throws RuntimeError when the file cannot be read.
QList<int> _pages_needing_ocr(const QString &pdf_path);

}  // namespace core::documents::writers
