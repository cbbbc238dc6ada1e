/*
 * Picks one of two strategies for a PDF from its first page. Long text settles the matter at once;
 * only a page with little text is read again through qpdf, to weigh its pictures against its area.
 * The public function wraps this decision, so that an exception on the way turns into the overlay
 * answer instead of reaching the caller.
 */
#include "core/documents/writers/pdf_strategy_detector.h"

#include "core/documents/readers/pdf_content_walker.h"
#include "core/documents/writers/pdf_text_layer.h"

#include <QFile>
#include <QPdfDocument>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace core::documents::writers {

namespace {

constexpr qsizetype kTextLengthForStreams = 500;
constexpr double kImageRatioForOverlay = 0.5;

QString detect(const QString &pdf_path) {
    const auto document = open_pdf_document(pdf_path);
    if (document->pageCount() == 0) return QStringLiteral("visual-overlay");
    // Counted as the text extractor of the reference gives it: one line feed between lines.
    QString text = page_text(*document, 0);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Counted in code points, so that a letter outside the basic plane, two units in a QString,
    // counts once. Exactly 500 still goes on to the pictures.
    if (text.toUcs4().size() > kTextLengthForStreams) return QStringLiteral("stream-replacement");
    const QSizeF size = document->pagePointSize(0);
    const double page_area = size.width() * size.height();
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(QFile::encodeName(pdf_path).constData());
    const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    if (pages.empty()) return QStringLiteral("visual-overlay");
    double image_area = 0;
    for (const QRectF &box : documents::readers::walk_page_graphics(pages.front()).image_boxes)
        image_area += box.width() * box.height();
    // Overlapping pictures add up, so the ratio may pass 1. A page without area counts as one
    // without pictures.
    const double image_ratio = page_area > 0 ? image_area / page_area : 0;
    return image_ratio > kImageRatioForOverlay ? QStringLiteral("visual-overlay")
                                               : QStringLiteral("stream-replacement");
}

}  // namespace

QString detect_pdf_strategy(const QString &pdf_path) {
    try {
        return detect(pdf_path);
    } catch (const std::exception &) {
        return QStringLiteral("visual-overlay");
    }
}

}  // namespace core::documents::writers
