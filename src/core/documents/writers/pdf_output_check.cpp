/*
 * Gathers facts about a source PDF and later tests a written copy against them. read_source_facts
 * runs first, and its page count, held triples and OCR pages feed check_written_pdf, which throws
 * at the first failed test and returns normally otherwise. The tests go from the page count
 * through the text layer and the decoded objects to OCR, which has to render each page it reads.
 */
#include "core/documents/writers/pdf_output_check.h"

#include "base/errors.h"
#include "core/documents/writers/pdf_object_search.h"
#include "core/documents/writers/pdf_original_search.h"
#include "core/documents/writers/pdf_page_ocr.h"
#include "core/documents/writers/pdf_text_layer.h"
#include "core/documents/writers/pdf_visible_content.h"

#include <QPdfDocument>

#include <algorithm>

namespace core::documents::writers {

namespace {

// The triples whose original no alias holds: an alias that holds another triple's original
// ("Rossi" inside "Paolo Rossi") puts it into the output by right.
MappingTriples not_in_any_alias(const MappingTriples &triples) {
    QStringList aliases;
    for (const MappingTriple &triple : triples) aliases.append(triple.alias);
    const QString joined = aliases.join(u'\n');
    const OriginalSearch search(triples);
    MappingTriples result;
    // Triples keep their order. With Bianchi -> Paolo Rossi in the list, a triple whose original
    // is Rossi is dropped.
    for (size_t index = 0; index < triples.size(); ++index)
        if (!search.holds(joined, qsizetype(index))) result.push_back(triples[index]);
    return result;
}

}  // namespace

PdfSourceFacts read_source_facts(const QString &source_pdf_path, const MappingTriples &triples) {
    PdfSourceFacts facts;
    facts.pages = open_pdf_document(source_pdf_path)->pageCount();
    // The page count is already set, so a caller without triples can still have it compared.
    if (triples.empty()) return facts;  // nothing to find
    QList<int> undecodable;
    facts.held = originals_held_by_pdf(source_pdf_path, triples, &undecodable);
    facts.ocr_pages = _pages_showing_pictures(source_pdf_path);
    // A page can show pictures and also fail to decode; it is listed once, so OCR reads it once.
    // Pictures on 0 and 2 with undecodable 1 and 2 give 0, 2, 1, sorted below to 0, 1, 2.
    for (int page : undecodable)
        if (!facts.ocr_pages.contains(page)) facts.ocr_pages.append(page);
    std::sort(facts.ocr_pages.begin(), facts.ocr_pages.end());
    return facts;
}

void check_written_pdf(const QString &written_path, const MappingTriples &triples,
                       const PdfSourceFacts *source, bool keeps_source_pixels,
                       const QString &leak_message) {
    const auto written = open_pdf_document(written_path);
    // Compared before the return for empty triples, so a copy with missing pages fails even when
    // there is nothing to search for.
    if (source != nullptr && written->pageCount() != source->pages)
        throw base::RuntimeError(QStringLiteral("Il PDF scritto ha %1 pagine invece di %2.")
                                     .arg(written->pageCount())
                                     .arg(source->pages));
    if (triples.empty()) return;
    const MappingTriples unaliased = not_in_any_alias(triples);
    const MappingTriples &in_text = source != nullptr ? source->held : unaliased;
    if (!in_text.empty() && !originals_held_by_pdf(written_path, in_text).empty())
        throw base::RuntimeError(leak_message);
    if (!unaliased.empty() && !originals_in_decoded_objects(written_path, unaliased).empty())
        throw base::RuntimeError(leak_message);
    if (source == nullptr || !keeps_source_pixels || unaliased.empty()) return;
    const OriginalSearch search(unaliased);
    // These indices were taken from the source; they fit the written file because the page counts
    // were found equal above.
    for (int page : source->ocr_pages) {
        if (!search.find_all(OcrPageText::read(*written, page).text()).isEmpty())
            throw base::RuntimeError(leak_message);
    }
}

}  // namespace core::documents::writers
