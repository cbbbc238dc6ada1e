/*
 * Works out which pages of a PDF are worth reading when its page tree repeats pages or is very
 * long. qpdf walks the tree to find the object behind each page number, and the selection then
 * goes through the numbers in order, dropping repeats before it applies the limit. The counts it
 * keeps on the way become the warnings for the user. Where the objects cannot be had, page numbers
 * alone are used, so repeats go unnoticed and only the limit holds.
 */
#include "core/documents/readers/pdf_reader_pages.h"

#include "base/path_bytes.h"
#include "config/settings.h"

#include <QFile>

#include <optional>
#include <set>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>

namespace core::documents::readers {

// A folder of the tree that is listed again (a cycle) is not walked again.
std::optional<std::vector<QPDFObjGen>> listed_page_objects(QPDF &pdf, int page_count) {
    std::vector<QPDFObjGen> pages;
    std::set<QPDFObjGen> walked;
    std::vector<QPDFObjectHandle> pending{pdf.getRoot().getKey("/Pages")};
    while (!pending.empty()) {
        QPDFObjectHandle node = pending.back();
        pending.pop_back();
        if (!node.isDictionary()) continue;
        QPDFObjectHandle kids = node.getKey("/Kids");
        // A node typed /Page counts as a page even if it carries a /Kids array.
        const bool folder = kids.isArray() && !node.getKey("/Type").isNameAndEquals("/Page");
        if (!folder) {
            pages.push_back(node.getObjGen());
            // Stopping at the first surplus page bounds the walk, however many listings the tree
            // holds.
            if (pages.size() > std::size_t(page_count)) return std::nullopt;
            continue;
        }
        // Only an indirect folder has an object number by which a second visit can be recognised.
        if (node.isIndirect() && !walked.insert(node.getObjGen()).second) continue;
        // Pushed from last to first because the stack pops its end: for kids A and B, A is walked
        // first.
        for (int i = kids.getArrayNItems() - 1; i >= 0; --i) pending.push_back(kids.getArrayItem(i));
    }
    // A shorter list is refused too, since callers index it by page number.
    if (pages.size() != std::size_t(page_count)) return std::nullopt;
    return pages;
}

namespace {

std::optional<std::vector<QPDFObjGen>> listed_page_objects_of_file(const QString &path,
                                                                   int page_count) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    try {
        pdf.processFile(base::encode_path(path).constData());
        return listed_page_objects(pdf, page_count);
    } catch (const QPDFExc &) {
        return std::nullopt;
    }
}

}  // namespace

PageSelection select_pages(const QString &path, int page_count, int max_pages) {
    PageSelection selection;
    selection.max_pages = max_pages;
    const std::optional<std::vector<QPDFObjGen>> objects =
        listed_page_objects_of_file(path, page_count);
    std::set<QPDFObjGen> seen;
    for (int page = 0; page < page_count; ++page) {
        if (objects) {
            const QPDFObjGen object = (*objects)[std::size_t(page)];
            // Direct objects have no number of their own and would all look like one repeated
            // page.
            if (object.isIndirect() && !seen.insert(object).second) {
                ++selection.repeated;
                continue;
            }
        }
        // Tested after the repeats, so these use up none of the limit: objects A A B C D with a
        // limit of 2 give pages 0 and 2, one repeated and two over. A limit of 0 or less means
        // none.
        if (max_pages > 0 && selection.pages.size() >= max_pages) {
            ++selection.over_limit;
            continue;
        }
        selection.pages.append(page);
    }
    return selection;
}

PageSelection select_pages(const QString &path, int page_count) {
    return select_pages(path, page_count, config::current_config()->pdf_max_pages);
}

QStringList page_selection_warnings(const PageSelection &selection) {
    QStringList warnings;
    if (selection.repeated > 0) {
        warnings.append(QStringLiteral("Il PDF elenca le stesse pagine più volte (%1 voci "
                                       "ripetute): ogni pagina è stata letta una volta.")
                            .arg(selection.repeated));
    }
    if (selection.over_limit > 0) {
        warnings.append(QStringLiteral("Il PDF ha più di %1 pagine: lette le prime %1 (limite "
                                       "PDF_MAX_PAGES), il contenuto delle altre %2 manca dal "
                                       "testo estratto.")
                            .arg(selection.max_pages)
                            .arg(selection.over_limit));
    }
    return warnings;
}

}  // namespace core::documents::readers
