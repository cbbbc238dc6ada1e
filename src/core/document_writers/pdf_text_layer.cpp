/*
 * Opens PDFs with Qt's PDF module and gives the text of a page and the boxes in which it is shown.
 * The constructor asks qpdf for the rotation of the pages, which shown needs to turn the
 * renderer's boxes to the page as displayed. text_boxes and page_words both select by character
 * position and pass the result through shown, so their boxes share one coordinate system, with the
 * origin at the top left and y growing downwards.
 */
#include "core/document_writers/pdf_text_layer.h"

#include "base/errors.h"
#include "base/text.h"

#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfSelection>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>

namespace core::document_writers {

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
            // This error also arises for a file that exists but cannot be opened, so existence is
            // tested to word the reason.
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
    // Every page starts as unturned, so a failure in the qpdf reading below costs only the
    // rotations, while a failed opening above throws.
    rotations_.fill(0, document_->pageCount());
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(path).constData());
        const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
        // The two libraries may count pages differently in an odd file, so the loop stops at the
        // shorter list.
        for (size_t page = 0; page < pages.size() && page < size_t(rotations_.size()); ++page) {
            QPDFObjectHandle rotate = QPDFPageObjectHelper(pages[page]).getAttribute("/Rotate", false);
            // The remainder can be negative in C++, hence the second step: -90 gives -90, then
            // 270; 450 gives 90.
            if (rotate.isInteger()) rotations_[page] = int(((rotate.getIntValue() % 360) + 360) % 360);
        }
    } catch (const std::exception &) {
        // Unturned pages, as the renderer itself read them.
    }
}

PdfTextLayer::~PdfTextLayer() = default;

// Takes a box as the renderer answers it; pages without a quarter or half turn get it back
// unchanged.
QRectF PdfTextLayer::shown(int page, const QRectF &box) const {
    const int rotation = rotations_.value(page);
    if (rotation != 90 && rotation != 180 && rotation != 270) return box;
    const QSizeF size = document_->pagePointSize(page);
    // The reported page size is that of the turned page, so a quarter turn swaps its sides: 842 by
    // 595 means an unturned page of 595 by 842.
    const bool sideways = rotation != 180;
    const double width = sideways ? size.height() : size.width();    // of the unturned page
    const double height = sideways ? size.width() : size.height();
    // Back to the page's own coordinates (origin bottom-left), then turned as shown.
    const auto turn = [&](double x, double y_from_top) {
        // The flip uses the height of the turned page because the renderer did so too. At 90
        // degrees and a height of 595, the point (100, 95) has y = 500 and is shown at (500, 100).
        const double y = size.height() - y_from_top;
        if (rotation == 90) return QPointF(y, x);
        if (rotation == 180) return QPointF(width - x, y);
        return QPointF(height - y, width - x);
    };
    // Turning swaps which corner is top left, so width or height may come out negative until
    // normalized.
    return QRectF(turn(box.left(), box.top()), turn(box.right(), box.bottom())).normalized();
}

QList<QRectF> PdfTextLayer::text_boxes(int page, qsizetype start, qsizetype length) {
    // The renderer may answer a box per character: neighbours on one line are joined.
    constexpr double kJoinDistance = 2.0;
    QList<QRectF> boxes;
    const QPdfSelection selection = document_->getSelectionAtIndex(page, int(start), int(length));
    for (const QPolygonF &polygon : selection.bounds()) {
        const QRectF box = shown(page, polygon.boundingRect());
        // Only the last box is compared, which relies on the selection giving its boxes in reading
        // order. A box ending at x = 50 reaches 52 when widened, so one starting at 51.5 on the
        // same line is joined.
        if (!boxes.isEmpty() &&
            boxes.last().adjusted(-kJoinDistance, -kJoinDistance, kJoinDistance, kJoinDistance).intersects(box)) {
            boxes.last() |= box;
        } else {
            boxes.append(box);
        }
    }
    return boxes;
}

QList<PdfWord> PdfTextLayer::page_words(int page) {
    const QString text = page_text(*document_, page);
    QList<PdfWord> words;
    qsizetype line_first_word = 0;
    // Only a line that runs across the page shares one height: on a turned page a line runs
    // down it, and its words keep their own boxes.
    const auto close_line = [&] {
        // Nothing to do for an empty line, or for the second character of a "\r\n" pair.
        if (line_first_word >= words.size()) return;
        double top = words[line_first_word].top;
        double bottom = words[line_first_word].bottom;
        double tallest = 0;
        for (qsizetype i = line_first_word; i < words.size(); ++i) {
            top = std::min(top, words[i].top);
            bottom = std::max(bottom, words[i].bottom);
            tallest = std::max(tallest, words[i].bottom - words[i].top);
        }
        // Words of 10 points spread from 100 to 160 span 60, more than 20, so they keep their
        // boxes; heights of 10 and 14 within 100 to 114 span 14, below 28, and both become 100 to
        // 114.
        if (bottom - top > 2 * tallest) {
            line_first_word = words.size();
            return;
        }
        for (qsizetype i = line_first_word; i < words.size(); ++i) {
            words[i].top = top;
            words[i].bottom = bottom;
        }
        line_first_word = words.size();
    };
    qsizetype i = 0;
    while (i < text.size()) {
        // The line is closed before its break is skipped, so the words gathered so far do not mix
        // with the next line.
        if (ends_line(text[i])) close_line();
        if (separates_words(text[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && !separates_words(text[i])) ++i;
        // The word's position in the page text serves as its selection index, so the text must not
        // be trimmed or altered before this.
        const QRectF box =
            shown(page, document_->getSelectionAtIndex(page, int(start), int(i - start)).boundingRectangle());
        words.append(PdfWord{text.mid(start, i - start), box.left(), box.right(), box.top(), box.bottom()});
    }
    // The last line may have no line break after it.
    close_line();
    return words;
}

}  // namespace core::document_writers
