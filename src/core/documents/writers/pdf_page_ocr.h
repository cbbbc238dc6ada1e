#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPdfDocument;

namespace core::documents::writers {

// The page as shown, rendered at `scale` pixels per point onto white (the renderer leaves
// unpainted pixels transparent). Throws RuntimeError when it cannot be rendered.
QImage render_page_on_white(QPdfDocument &document, int page, double scale);

// What OCR reads on a page whose pictures, or a text layer that does not decode, hide where
// an original stands: the words as one text (a blank between the words of a line, a line feed
// between lines) and the place of each on the page.
class OcrPageText {
public:
    // Renders the page at scale 2.0 and reads it; throws what rendering and the OCR engine throw
    // (RuntimeError without OCR languages, OSError without the engine).
    static OcrPageText read(QPdfDocument &document, int page);

    const QString &text() const { return text_; }
    // The boxes, in points from the page's top-left corner, of the words that the text's
    // [start, start + length) touches: one per line.
    QList<QRectF> boxes(qsizetype start, qsizetype length) const;

private:
    struct Word {
        qsizetype start;
        qsizetype end;
        QRectF box;
        int line;
    };
    QString text_;
    QList<Word> words_;
};

}  // namespace core::documents::writers
