/*
 * Replaces text inside the content streams of a PDF and saves the result as a new file. The
 * streams of each page go to one shared rewriter, then the forms the page draws, nested ones
 * included; the cleaning of the document follows with the same rewriter, and the file is written
 * last. A failure on a page comes back as text and becomes an exception before the writer starts.
 */
#include "core/documents/writers/pdf_stream_writer.h"

#include "base/errors.h"
#include "core/documents/writers/pdf_document_cleaner.h"
#include "core/documents/writers/pdf_original_search.h"
#include "core/documents/writers/pdf_text_rewriter.h"

#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <set>
#include <string>

namespace core::documents::writers {

namespace {

// The text of the forms that a page or form draws, each form once; a form without resources
// of its own draws with those of its parent.
void rewrite_forms(QPDFObjectHandle resources, PdfTextRewriter &rewriter, std::set<QPDFObjGen> &done,
                   int &total, QString &failure) {
    QPDFObjectHandle xobjects = resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle();
    if (!xobjects.isDictionary()) return;
    for (const std::string &name : xobjects.getKeys()) {
        QPDFObjectHandle form = xobjects.getKey(name);
        // The form is marked before its own forms are visited, so that forms drawing one another
        // in a circle come to an end.
        if (!form.isStream() || !done.insert(form.getObjGen()).second) continue;
        QPDFObjectHandle subtype = form.getDict().getKey("/Subtype");
        if (!subtype.isName() || subtype.getName() != "/Form") continue;
        QPDFObjectHandle own = form.getDict().getKey("/Resources");
        if (!own.isDictionary()) own = resources;
        const PdfTextRewriter::Outcome outcome = rewriter.rewrite({form}, own);
        total += outcome.replaced;
        // The first failure is the one reported; the walk goes on, and the caller throws after it.
        if (failure.isEmpty()) failure = outcome.failure;
        rewrite_forms(own, rewriter, done, total, failure);
    }
}

}  // namespace

std::vector<QPDFObjectHandle> _iter_content_streams(QPDFObjectHandle page) {
    if (!page.hasKey("/Contents")) return {};
    QPDFObjectHandle contents = page.getKey("/Contents");
    if (contents.isArray()) return contents.getArrayAsVector();
    return {contents};
}

StreamReplacementResult write_anonymized_pdf_stream(const QString &source_pdf_path,
                                                    const QString &output_path,
                                                    const MappingTriples &mappings) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(source_pdf_path).constData());
        const OriginalSearch search(mappings);
        PdfTextRewriter rewriter(search);
        int total = 0;
        // Kept across the pages: a form that several pages draw is rewritten, and counted, once.
        std::set<QPDFObjGen> forms;
        int number = 0;
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            ++number;
            // Resources may stand on a parent node of the page tree; getAttribute looks there too.
            QPDFObjectHandle resources = page.getAttribute("/Resources", false);
            std::vector<QPDFObjectHandle> streams;
            for (QPDFObjectHandle &stream : _iter_content_streams(page.getObjectHandle()))
                if (stream.isStream()) streams.push_back(stream);
            // The streams of the page go in together, since text and graphics state run on from
            // one to the next.
            PdfTextRewriter::Outcome outcome = rewriter.rewrite(streams, resources);
            total += outcome.replaced;
            rewrite_forms(resources, rewriter, forms, total, outcome.failure);
            if (!outcome.failure.isEmpty())
                throw base::RuntimeError(QStringLiteral("page %1: %2").arg(number).arg(outcome.failure));
        }
        total += clean_document(pdf, search, rewriter);
        QPDFWriter writer(pdf, QFile::encodeName(output_path).constData());
        writer.write();
        return StreamReplacementResult{output_path, QStringLiteral("stream-replacement"), total};
    } catch (const std::exception &error) {
        // An error of the program's own carries its message as a QString; for others what() is
        // read as UTF-8.
        const auto *own = dynamic_cast<const base::Error *>(&error);
        throw base::RuntimeError(QStringLiteral("Failed to process PDF at %1: %2")
                                     .arg(source_pdf_path,
                                          own != nullptr ? own->message() : QString::fromUtf8(error.what())));
    }
}

}  // namespace core::documents::writers
