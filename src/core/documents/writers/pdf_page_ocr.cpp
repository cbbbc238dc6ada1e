/*
 * Turns a PDF page into an image and the image into searchable text whose character ranges lead
 * back to places on the page. OcrPageText::read records each word's range while it builds the
 * text, and boxes uses those ranges to turn a match found in text() into rectangles in points.
 */
#include "core/documents/writers/pdf_page_ocr.h"

#include "base/errors.h"
#include "core/documents/readers/ocr_reader_internal.h"

#include <QPainter>
#include <QPdfDocument>

namespace core::documents::writers {

namespace {

constexpr double kOcrScale = 2.0;

}  // namespace

QImage render_page_on_white(QPdfDocument &document, int page, double scale) {
    // The size in points times the scale gives pixels: a page of 595 x 842 points at 2.0 becomes
    // 1190 x 1684.
    const QImage rendered = document.render(page, (document.pagePointSize(page) * scale).toSize());
    if (rendered.isNull())
        throw base::RuntimeError(
            QStringLiteral("Rendering della pagina %1 del PDF non riuscito.").arg(page + 1));
    QImage image(rendered.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, rendered);
    return image;
}

OcrPageText OcrPageText::read(QPdfDocument &document, int page) {
    const QImage image = render_page_on_white(document, page, kOcrScale);
    OcrPageText result;
    int line = -1;
    for (const auto &word : documents::readers::_ocr_page_words(
             image, QStringLiteral("page %1 of the PDF").arg(page + 1))) {
        // The separator goes before each word but the first, so start, taken after it, excludes
        // it. Paolo and Rossi on one line and Via on the next give ranges 0-5, 6-11 and 12-15.
        if (line >= 0) result.text_ += word.line == line ? u' ' : u'\n';
        line = word.line;
        const qsizetype start = result.text_.size();
        result.text_ += word.text;
        // OCR boxes are in pixels of the scaled image; dividing by the same scale brings them back
        // to points.
        const QRectF box(word.box.x() / kOcrScale, word.box.y() / kOcrScale,
                         word.box.width() / kOcrScale, word.box.height() / kOcrScale);
        result.words_.append(Word{start, result.text_.size(), box, word.line});
    }
    return result;
}

QList<QRectF> OcrPageText::boxes(qsizetype start, qsizetype length) const {
    QList<QRectF> boxes;
    int line = -1;
    for (const Word &word : words_) {
        // Ranges are half-open, so a word that ends just where the range starts is not touched.
        if (word.end <= start || word.start >= start + length) continue;
        if (word.line == line) {
            boxes.back() |= word.box;
        } else {
            boxes.append(word.box);
            line = word.line;
        }
    }
    return boxes;
}

}  // namespace core::documents::writers
