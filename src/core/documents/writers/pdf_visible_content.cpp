/*
 * Judges page by page what a PDF shows by joining two readings of the same file: the text layer
 * through QPdfDocument and the drawing operators through a walk over the qpdf pages. Both use the
 * same 0-based page index. The OCR list starts from the picture pages and adds those whose text
 * does not decode.
 */
#include "core/documents/writers/pdf_visible_content.h"

#include "base/errors.h"
#include "base/text.h"
#include "core/documents/readers/pdf_content_walker.h"
#include "core/documents/readers/pdf_reader_text_quality.h"
#include "core/documents/writers/pdf_text_layer.h"

#include <QFile>
#include <QPdfDocument>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>

namespace core::documents::writers {

bool _pdf_has_visible_content(const QString &pdf_path) {
    try {
        const auto document = open_pdf_document(pdf_path);
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(pdf_path).constData());
        const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
        for (int page = 0; page < document->pageCount(); ++page) {
            if (!base::text::strip(page_text(*document, page)).isEmpty()) return true;
            // The two libraries count pages on their own, so the index is checked first; a page
            // that qpdf does not list is judged by its text alone.
            if (size_t(page) < pages.size() &&
                documents::readers::walk_page_graphics(pages[page]).draws_anything())
                return true;
        }
        return false;
    } catch (const std::exception &) {
        return false;
    }
}

QList<int> _pages_showing_pictures(const QString &pdf_path) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    try {
        pdf.processFile(QFile::encodeName(pdf_path).constData());
    } catch (const std::exception &error) {
        throw base::RuntimeError(QStringLiteral("PDF non leggibile (%1): %2").arg(QString::fromUtf8(error.what()), pdf_path));
    }
    const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    QList<int> showing;
    for (size_t page = 0; page < pages.size(); ++page) {
        // Stays true when the walk throws RuntimeError, so a page too damaged to tell is listed.
        bool pictures = true;
        try {
            pictures = !documents::readers::walk_page_graphics(pages[page]).image_boxes.isEmpty();
        } catch (const base::RuntimeError &) {
        }
        if (pictures) showing.append(int(page));
    }
    return showing;
}

QList<int> _pages_needing_ocr(const QString &pdf_path) {
    const auto document = open_pdf_document(pdf_path);
    QList<int> needing = _pages_showing_pictures(pdf_path);
    for (int page = 0; page < document->pageCount(); ++page) {
        // Keeps the list free of duplicates and spares extracting text from pages already in it.
        if (!needing.contains(page) &&
            documents::readers::is_undecodable_text(page_text(*document, page)))
            needing.append(page);
    }
    // Picture pages 1 and 4 with undecodable page 2 stand as 1, 4, 2 until sorted.
    std::sort(needing.begin(), needing.end());
    return needing;
}

}  // namespace core::documents::writers
