#pragma once

#include "core/anonymization/session.h"
#include "core/documents/readers/document_models.h"

#include <QString>

#include <vector>

namespace core::documents::writers {

struct PreservedPdfWriteResult {
    QString destination;  // the output path as the caller gave it
    QString strategy;     // "stream-replacement", "visual-overlay", "remove-overlay",
                          // "char-scrambler" or "reflow-fallback"; never "auto"
    int replaced_count;   // what the producing writer counted; 0 for "reflow-fallback"
};

// Writes an anonymized copy of the source PDF at `output_path` (whose folder must exist) by
// the strategy named: "stream-replacement", "visual-overlay", "remove-overlay",
// "char-scrambler", or "auto", which picks one from the first page and falls back to the
// overlay and at last to a reflowed text-only PDF of the anonymized document (at once for a
// source that is no PDF). The stream replacement refuses a source with pages that show
// pictures or whose text layer does not decode; the overlays read such pages by OCR.
//
// A strategy succeeds only when the file it wrote has the source's pages and holds no original:
// not in its text (those that the source's text held), not in its decoded objects, not in what
// OCR reads on the pages that only OCR can read; and, for the overlays, when it painted at least
// one box where there was something to replace (under "auto": where the source holds an
// original). Otherwise it has failed: a named strategy throws RuntimeError whose text names two
// other strategies to try, and "auto" goes on with its next step; the reflowed fallback passes
// the same check. Every file is written beside the destination and renamed over it only on
// success, so a failure leaves no new file there and an earlier file unchanged.
//
// Throws RuntimeError "Strategia PDF non supportata: <strategy>" for any other strategy
// (nothing read or written), "PDF non leggibile (...)" for a source that cannot be used
// (missing: FileNotFoundError; unreadable: OSError; password, no pages, damaged: ValueError),
// and passes a named writer's own errors through (the
// stream writer's "Failed to process PDF at ..."). Needs a QGuiApplication (offscreen in batch
// mode).
PreservedPdfWriteResult write_anonymized_pdf(
    const QString &source_pdf_path, const documents::readers::AnonymizedDocument &anonymized,
    const QString &output_path, const std::vector<core::anonymization::Mapping> &mappings,
    const QString &strategy = QStringLiteral("auto"));

}  // namespace core::documents::writers
