/*
 * Walks the pages of a PDF until one shows text or graphics. Qt's PDF module supplies the text and
 * qpdf the drawing operations, so the file is opened with both, and an exception from either
 * counts as nothing visible.
 */
#include "core/document_writers/pdf_visible_content.h"

#include "base/text.h"
#include "core/document_writers/pdf_content_walker.h"
#include "core/document_writers/pdf_text_layer.h"

#include <QFile>
#include <QPdfDocument>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace core::document_writers {

bool _pdf_has_visible_content(const QString &pdf_path) {
    try {
        const auto document = open_pdf_document(pdf_path);
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(pdf_path).constData());
        const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
        for (int page = 0; page < document->pageCount(); ++page) {
            if (!base::text::strip(page_text(*document, page)).isEmpty()) return true;
            // Graphics are walked only for a page without text, and only if qpdf lists that page
            // as well.
            if (size_t(page) < pages.size() && walk_page_graphics(pages[page]).draws_anything())
                return true;
        }
        return false;
    } catch (const std::exception &) {
        return false;
    }
}

}  // namespace core::document_writers
