#pragma once

#include <QList>
#include <QRectF>

#include <qpdf/QPDFPageObjectHelper.hh>

namespace core::documents::readers {

// What a page draws besides text, found by walking its content streams with the graphics
// state (q, Q, cm), into form XObjects and over inline images.
struct PageGraphics {
    QList<QRectF> image_boxes;  // in the page's user space, one per image drawn
    int lines = 0;              // painted paths with straight segments
    int rects = 0;              // painted paths with rectangles
    int curves = 0;             // painted paths with Bézier segments

    bool draws_anything() const { return !image_boxes.isEmpty() || lines + rects + curves > 0; }
};

// Walks the page. Throws RuntimeError when the page cannot be parsed or nests forms deeper, or
// draws more operators, than any real page does (a hostile file).
PageGraphics walk_page_graphics(QPDFPageObjectHelper page);

}  // namespace core::documents::readers
