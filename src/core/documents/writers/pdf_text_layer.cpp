/*
 * Reads the text of a PDF through Qt's renderer and finds where its words stand on the page as
 * shown. The constructor opens the document and takes each page's rotation from qpdf, which the
 * boxes need later. read_page splits a page's text into words and lines by character index alone;
 * words_box and text_boxes then turn such index ranges into rectangles, each passed through the
 * rotation. The indexes hold only for the text of the same page.
 */
#include "core/documents/writers/pdf_text_layer.h"

#include "base/errors.h"
#include "base/text.h"

#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfSelection>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>

namespace core::documents::writers {

namespace {

// Besides white space, the renderer's mark for a word hyphenated at a line end separates words.
bool separates_words(QChar c) { return base::text::is_space(c.unicode()) || c == QChar(0xFFFE); }
bool ends_line(QChar c) { return c == u'\n' || c == u'\r'; }

}  // namespace

std::unique_ptr<QPdfDocument> open_pdf_document(const QString &path) {
    auto document = std::make_unique<QPdfDocument>();
    const QPdfDocument::Error error = document->load(path);
    if (error == QPdfDocument::Error::None) return document;
    QString reason;
    switch (error) {
        case QPdfDocument::Error::FileNotFound:
            // The renderer gives the same error for a file it may not open, so the disk is asked
            // which of the two it is.
            reason = QFileInfo::exists(path) ? QStringLiteral("file non leggibile")
                                             : QStringLiteral("file inesistente");
            break;
        case QPdfDocument::Error::InvalidFileFormat:
            reason = QStringLiteral("non è un PDF o è danneggiato");
            break;
        case QPdfDocument::Error::IncorrectPassword:
            reason = QStringLiteral("protetto da password");
            break;
        case QPdfDocument::Error::UnsupportedSecurityScheme:
            reason = QStringLiteral("schema di protezione non supportato");
            break;
        default:
            reason = QStringLiteral("errore di lettura");
    }
    throw base::RuntimeError(QStringLiteral("PDF non leggibile (%1): %2").arg(reason, path));
}

QString page_text(QPdfDocument &document, int page) { return document.getAllText(page).text(); }

PdfTextLayer::PdfTextLayer(const QString &path) : document_(open_pdf_document(path)) {
    rotations_.fill(0, document_->pageCount());
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(path).constData());
        const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
        for (size_t page = 0; page < pages.size() && page < size_t(rotations_.size()); ++page) {
            QPDFObjectHandle rotate = QPDFPageObjectHelper(pages[page]).getAttribute("/Rotate", false);
            // Brings negative and repeated turns into 0 to 359: -90 becomes 270, and 450 becomes
            // 90.
            if (rotate.isInteger()) rotations_[page] = int(((rotate.getIntValue() % 360) + 360) % 360);
        }
    } catch (const std::exception &) {
        // Unturned pages, as the renderer itself read them.
    }
}

PdfTextLayer::~PdfTextLayer() = default;

QRectF PdfTextLayer::shown(int page, const QRectF &box) const {
    const int rotation = rotations_.value(page);
    if (rotation != 90 && rotation != 180 && rotation != 270) return box;
    const QSizeF size = document_->pagePointSize(page);
    // The size is that of the page as shown, so a quarter turn swaps width and height to get the
    // unturned page back.
    const bool sideways = rotation != 180;
    const double width = sideways ? size.height() : size.width();    // of the unturned page
    const double height = sideways ? size.width() : size.height();
    // Back to the page's own coordinates (origin bottom-left), then turned as shown.
    const auto turn = [&](double x, double y_from_top) {
        // On a page shown 842 by 595 and turned by 90, a corner at x 100 and -105 from the top has
        // y = 595 + 105 = 700 and is shown at (700, 100).
        const double y = size.height() - y_from_top;
        if (rotation == 90) return QPointF(y, x);
        if (rotation == 180) return QPointF(width - x, y);
        return QPointF(height - y, width - x);
    };
    // After a turn the two corners may have changed sides; normalized() puts left before right and
    // top before bottom.
    return QRectF(turn(box.left(), box.top()), turn(box.right(), box.bottom())).normalized();
}

QList<QRectF> PdfTextLayer::text_boxes(int page, qsizetype start, qsizetype length) {
    // The renderer may answer a box per character: neighbours on one line are joined.
    constexpr double kJoinDistance = 2.0;
    QList<QRectF> boxes;
    const QPdfSelection selection = document_->getSelectionAtIndex(page, int(start), int(length));
    for (const QPolygonF &polygon : selection.bounds()) {
        const QRectF box = shown(page, polygon.boundingRect());
        // Only the last box is compared, grown by 2 on each side: one ending at 16 takes in a
        // neighbour starting at 17.5, while a start at 20 opens a new box.
        if (!boxes.isEmpty() &&
            boxes.last().adjusted(-kJoinDistance, -kJoinDistance, kJoinDistance, kJoinDistance).intersects(box)) {
            boxes.last() |= box;
        } else {
            boxes.append(box);
        }
    }
    return boxes;
}

PdfTextLayer::PageText PdfTextLayer::read_page(int page) {
    PageText page_text_and_words{page_text(*document_, page), {}, {}, {}, {}};
    PageText &result = page_text_and_words;
    const QString &text = result.text;
    qsizetype line_start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || ends_line(text[i])) {
            if (i > line_start) result.line_spans.append({line_start, i});
            line_start = i + 1;
            continue;
        }
        if (separates_words(text[i])) continue;
        const qsizetype start = i;
        while (i < text.size() && !separates_words(text[i])) ++i;
        result.words.append(PdfWord{text.mid(start, i - start), 0, 0, 0, 0});
        result.word_spans.append({start, i});
        // The current line is not closed yet, so the count of closed lines is its index.
        result.word_lines.append(int(result.line_spans.size()));
        // Steps back so that the loop comes to the separator itself, which may end the line.
        --i;
    }
    return page_text_and_words;
}

QRectF PdfTextLayer::words_box(int page, const PageText &text, qsizetype first, qsizetype end,
                               QHash<int, QRectF> &line_boxes) {
    // The range must hold at least one word, as its last one is read at end - 1.
    const qsizetype start = text.word_spans[first].first;
    const qsizetype stop = text.word_spans[end - 1].second;
    QRectF box;
    for (const QRectF &part : text_boxes(page, start, stop - start)) box |= part;
    for (int line = text.word_lines[first]; line <= text.word_lines[end - 1]; ++line) {
        // The cache knows lines by number alone, so one cache must serve a single page.
        if (!line_boxes.contains(line)) {
            const auto span = text.line_spans.value(line);
            QRectF line_box;
            for (const QRectF &part : text_boxes(page, span.first, span.second - span.first)) line_box |= part;
            line_boxes.insert(line, line_box);
        }
        // Only a line that runs across the page lends its height: on a turned page a line
        // runs down it.
        const QRectF line_box = line_boxes.value(line);
        if (line_box.width() >= line_box.height()) {
            box.setTop(std::min(box.top(), line_box.top()));
            box.setBottom(std::max(box.bottom(), line_box.bottom()));
        }
    }
    return box;
}

}  // namespace core::documents::writers
