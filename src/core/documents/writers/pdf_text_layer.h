#pragma once

#include "core/documents/writers/pdf_mappings.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>
#include <utility>

class QPdfDocument;

namespace core::documents::writers {

// Opens a PDF for reading its text and pictures. Throws RuntimeError naming the file and the
// reason (missing, not a PDF or damaged, protected by a password).
std::unique_ptr<QPdfDocument> open_pdf_document(const QString &path);

// The page's text as the renderer extracts it; lines end in "\r\n". Positions in it are the
// renderer's character indexes.
QString page_text(QPdfDocument &document, int page);

// The text of a PDF with the places of its words on the pages as they are shown (turned pages
// included), in points from the top-left corner.
class PdfTextLayer {
public:
    // Throws as open_pdf_document.
    explicit PdfTextLayer(const QString &path);
    ~PdfTextLayer();

    QPdfDocument &document() { return *document_; }

    // A page's text and its words (runs of characters without white space) in reading order.
    // Boxes are asked for only where needed, since every question to the renderer reads the
    // page again: the words come without them.
    struct PageText {
        QString text;
        QList<PdfWord> words;                               // boxes left at 0
        QList<std::pair<qsizetype, qsizetype>> word_spans;  // start and end in `text`
        QList<int> word_lines;                              // line of each word
        QList<std::pair<qsizetype, qsizetype>> line_spans;  // start and end in `text`
    };
    PageText read_page(int page);

    // The box of the words [first, end) of the page: the union of their characters' boxes, as
    // high as the lines across the page they stand on, so that the words of one line get boxes
    // of one height whatever their letters. `line_boxes` caches line boxes between calls.
    QRectF words_box(int page, const PageText &text, qsizetype first, qsizetype end,
                     QHash<int, QRectF> &line_boxes);

    // The boxes that the characters [start, start + length) of the page's text cover, one per
    // line they stand on.
    QList<QRectF> text_boxes(int page, qsizetype start, qsizetype length);

private:
    // The renderer gives text boxes in the page's own space, unturned; the page is shown turned
    // by its /Rotate.
    QRectF shown(int page, const QRectF &box) const;

    std::unique_ptr<QPdfDocument> document_;
    QList<int> rotations_;  // per page, 0, 90, 180 or 270
};

}  // namespace core::documents::writers
