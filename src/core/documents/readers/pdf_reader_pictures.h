#pragma once

// Where text pages draw pictures. Their text layer says nothing of what the pictures show (a
// scanned signature block, a photo of an identity card), so only OCR can read it.

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

namespace core::documents::readers {

// For each of the 0-based `pages` of the PDF at `path` (whose renderer counts `page_count`) that
// draws pictures large enough to hold a line of text, their boxes as fractions of the page as
// rendered (from its top-left corner), so that they can be cut from a picture of the page at any
// scale. A page too damaged to walk counts as one picture; a file that qpdf cannot read gives no
// pages.
QHash<int, QList<QRectF>> picture_boxes(const QString &path, int page_count,
                                        const QList<int> &pages);

}  // namespace core::documents::readers
