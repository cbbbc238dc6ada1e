#pragma once

// Which pages of a PDF the reader reads. A page tree may list one page object many times (a
// 14.5 KB file listed one scanned page 1,000 times: six minutes of OCR); each page object is
// read once, where it is first listed, and at most a configured number of pages.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include <qpdf/QPDF.hh>

namespace core::documents::readers {

struct PageSelection {
    QList<int> pages;     // 0-based page numbers to read, in order
    int repeated = 0;     // listings of a page object listed before
    int over_limit = 0;   // distinct pages left out by the limit
    int max_pages = 0;
};

// The page objects that the page tree of `pdf` lists, in the renderer's order (depth first);
// nothing when the tree cannot be walked or lists another number of pages than `page_count`.
// Throws what qpdf throws for a damaged object.
std::optional<std::vector<QPDFObjGen>> listed_page_objects(QPDF &pdf, int page_count);

// The pages of the PDF at `path`, whose renderer counts `page_count`, to read: the first listing
// of every page object, up to `max_pages` of them. When the page tree cannot be walked or does
// not match `page_count`, every page counts as distinct.
PageSelection select_pages(const QString &path, int page_count, int max_pages);

// The same with the configured limit (PDF_MAX_PAGES).
PageSelection select_pages(const QString &path, int page_count);

// The warnings that tell the user what the selection left out.
QStringList page_selection_warnings(const PageSelection &selection);

}  // namespace core::documents::readers
