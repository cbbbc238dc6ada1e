/*
 * Writes the anonymized PDF by the strategy asked for, or by the first one that works under
 * "auto". Each preserving strategy goes through write_checked, which writes to a staged file,
 * tests it and commits it only if all tests pass. run_named tries one strategy and lets its error
 * reach the caller with a hint at others. run_auto instead moves from stream rewriting to overlay
 * and then to a reflowed document, taking an exception as the signal to go on.
 */
#include "core/document_writers/pdf_writer.h"

#include "base/errors.h"
#include "core/document_writers/pdf_mappings.h"
#include "core/document_writers/pdf_original_search.h"
#include "core/document_writers/pdf_overlay_writer.h"
#include "core/document_writers/pdf_reflow_writer.h"
#include "core/document_writers/pdf_source_check.h"
#include "core/document_writers/pdf_stream_writer.h"
#include "core/document_writers/pdf_strategy_detector.h"
#include "core/document_writers/pdf_text_layer.h"
#include "core/document_writers/pdf_visible_content.h"
#include "core/document_writers/staged_output.h"

#include <QPdfDocument>

#include <array>

namespace core::document_writers {

namespace {

using document_readers::AnonymizedDocument;

// These names are both the accepted values of the strategy argument and the strategy reported in
// the result.
constexpr char kStream[] = "stream-replacement";
constexpr char kOverlay[] = "visual-overlay";
constexpr char kRemoval[] = "remove-overlay";
constexpr char kScrambler[] = "char-scrambler";
constexpr char kReflow[] = "reflow-fallback";

// The reflow name is missing on purpose of the check: it can be reported by an automatic run but
// not requested.
bool is_accepted_strategy(const QString &strategy) {
    return strategy == u"auto" || strategy == kStream || strategy == kOverlay ||
           strategy == kRemoval || strategy == kScrambler;
}

// What makes an attempt a failure, and what it says then.
struct Checks {
    bool zero_count_fails;       // there was something to replace
    QString zero_message;
    QString invisible_message;   // empty: the visible-content test does not apply
    QString leak_message;
};

// The written file has the source's pages and none of the originals that the source's text
// held; an overlay that missed an original, or a stream rewrite that left one in pieces that
// were not found, fails here.
void verify_written(const QString &source_pdf_path, const QString &written_path,
                    const MappingTriples &mappings, const QString &leak_message) {
    // Both files are reopened from disk, so the test covers what was really written and fails if
    // either cannot be read.
    const int source_pages = open_pdf_document(source_pdf_path)->pageCount();
    const int written_pages = open_pdf_document(written_path)->pageCount();
    if (written_pages != source_pages)
        throw base::RuntimeError(QStringLiteral("Il PDF scritto ha %1 pagine invece di %2.")
                                     .arg(written_pages)
                                     .arg(source_pages));
    // An original that the source text does not hold, for instance one visible only in a picture,
    // is left out and cannot fail the test.
    const MappingTriples held = originals_held_by_pdf(source_pdf_path, mappings);
    if (!held.empty() && !originals_held_by_pdf(written_path, held).empty())
        throw base::RuntimeError(leak_message);
}

// Runs one writer into a file beside the destination and moves it into place only when the
// checks pass. `write` answers the writer's count.
template <typename Write>
int write_checked(const QString &source_pdf_path, const QString &output_path,
                  const MappingTriples &mappings, const Checks &checks, Write write) {
    // The writer gets the staged path, never the destination; if anything below throws, commit is
    // not reached.
    StagedOutput staged(output_path);
    const int count = write(staged.path());
    // The cheap test comes first. With nothing to replace, a count of 0 is a valid outcome and the
    // copy goes on to the other tests.
    if (checks.zero_count_fails && count == 0) throw base::RuntimeError(checks.zero_message);
    if (!checks.invisible_message.isEmpty() && !_pdf_has_visible_content(staged.path()))
        throw base::RuntimeError(checks.invisible_message);
    // This needs the finished file and must come before the commit, as it is the last chance to
    // reject a leak.
    verify_written(source_pdf_path, staged.path(), mappings, checks.leak_message);
    staged.commit();
    return count;
}

QString try_instead(const char *first, const char *second) {
    return QStringLiteral(" Prova con '%1' o '%2'.").arg(QLatin1String(first), QLatin1String(second));
}

PreservedPdfWriteResult run_stream(const QString &source, const QString &output,
                                   const MappingTriples &effective, const Checks &checks) {
    // The result starts with the final destination, because the path that the writer reports is
    // the staged one.
    StreamReplacementResult result{output, kStream, 0};
    write_checked(source, output, effective, checks, [&](const QString &path) {
        // Only the count is taken from the writer's own result.
        result.replaced_count = write_anonymized_pdf_stream(source, path, effective).replaced_count;
        return result.replaced_count;
    });
    return {result.destination, result.strategy, result.replaced_count};
}

// Serves every writer that paints over the pages; the mappings used for painting are also those
// the written file is tested against.
template <typename Overlay>
PreservedPdfWriteResult run_overlay(const QString &source, const QString &output,
                                    const MappingTriples &mappings, const Checks &checks,
                                    const QString &strategy, Overlay overlay) {
    const int count = write_checked(source, output, mappings, checks, [&](const QString &path) {
        return overlay(source, path, mappings);
    });
    return {output, strategy, count};
}

// Builds a new document from the anonymized content instead of altering the source, so pages and
// originals are not compared with it, and the count is 0 because no replacement in place took
// place.
PreservedPdfWriteResult run_reflow(const AnonymizedDocument &anonymized, const QString &output) {
    StagedOutput staged(output);
    _write_reflow_pdf(anonymized, staged.path());
    staged.commit();
    return {output, kReflow, 0};
}

PreservedPdfWriteResult run_named(const QString &source, const AnonymizedDocument &anonymized,
                                  const QString &output, const MappingTriples &mappings,
                                  const MappingTriples &effective, const QString &strategy) {
    // Without effective mappings, no named strategy but the scrambler, which has its own list, may
    // be failed for a count of zero.
    const bool has_effective = !effective.empty();
    if (strategy == kStream) {
        // The hint is added to each message, since a named strategy is not followed by another one
        // here.
        const QString hint = try_instead("Visual Overlay", "Character Scrambler");
        return run_stream(source, output, effective,
                          {has_effective, "Stream replacement non ha applicato sostituzioni." + hint,
                           "Output stream replacement non valido (PDF senza contenuto visibile)." + hint,
                           "Stream replacement ha lasciato dati originali nel PDF." + hint});
    }
    if (strategy == kOverlay) {
        const QString hint = try_instead("Stream Replacement", "Character Scrambler");
        return run_overlay(source, output, effective,
                           {has_effective, "Visual Overlay non ha applicato sostituzioni." + hint, {},
                            "Visual Overlay ha lasciato dati originali nel PDF." + hint},
                           kOverlay, _write_overlay_pdf);
    }
    if (strategy == kRemoval) {
        const QString hint = try_instead("Visual Overlay", "Stream Replacement");
        return run_overlay(source, output, effective,
                           {has_effective, "Rimozione campi non ha applicato sostituzioni." + hint, {},
                            "Rimozione campi ha lasciato dati originali nel PDF." + hint},
                           kRemoval, _write_removal_overlay_pdf);
    }
    // Only the scrambler is left at this point, because write_anonymized_pdf has already turned
    // away unknown names. Its triples are built from the full mappings, not the effective ones, so
    // the zero-count test looks at this new list.
    const MappingTriples scrambled = _build_scrambler_mappings(mappings, anonymized);
    const QString hint = try_instead("Visual Overlay", "Stream Replacement");
    return run_overlay(source, output, scrambled,
                       {!scrambled.empty(), "Character Scrambler non ha applicato sostituzioni." + hint, {},
                        "Character Scrambler ha lasciato dati originali nel PDF." + hint},
                       kScrambler, _write_overlay_pdf);
}

PreservedPdfWriteResult run_auto(const QString &source, const AnonymizedDocument &anonymized,
                                 const QString &output, const MappingTriples &effective) {
    // The detector must answer stream or overlay; the overlay is then tried in both cases,
    // directly or after a failed stream attempt.
    const QString resolved = detect_pdf_strategy(source);
    const bool has_effective = !effective.empty();
    // An overlay that painted nothing where there was something to replace has failed here too:
    // its pages would show every original as the source did.
    const Checks overlay_checks{has_effective, QStringLiteral("Nessuna sostituzione applicata nel PDF preservato."),
                                {}, QStringLiteral("Visual Overlay ha lasciato dati originali nel PDF.")};
    if (resolved == kStream) {
        // Any failure, be it an error of the writer or a failed check, is swallowed here; the
        // staged file was not committed, so the overlay starts afresh for the same destination.
        try {
            return run_stream(source, output, effective,
                              {has_effective, QStringLiteral("Stream replacement non ha applicato sostituzioni."),
                               QStringLiteral("Output stream replacement non valido: PDF senza contenuto visibile."),
                               QStringLiteral("Stream replacement ha lasciato dati originali nel PDF.")});
        } catch (const std::exception &) {
        }
    } else if (resolved != kOverlay) {
        // Thrown outside both try blocks, so an unknown answer reaches the caller instead of
        // ending in a reflow.
        throw base::RuntimeError(QStringLiteral("Strategia PDF auto-risolta non gestita: ") + resolved);
    }
    // The same rule for the second attempt: an overlay that fails its checks gives way to the
    // reflow.
    try {
        return run_overlay(source, output, effective, overlay_checks, kOverlay, _write_overlay_pdf);
    } catch (const std::exception &) {
    }
    // The last resort has no fallback, so its errors go to the caller.
    return run_reflow(anonymized, output);
}

}  // namespace

PreservedPdfWriteResult write_anonymized_pdf(const QString &source_pdf_path,
                                             const AnonymizedDocument &anonymized,
                                             const QString &output_path,
                                             const std::vector<core::Mapping> &mappings,
                                             const QString &strategy) {
    // The name is tested before any file is touched.
    if (!is_accepted_strategy(strategy))
        throw base::RuntimeError(QStringLiteral("Strategia PDF non supportata: ") + strategy);
    const MappingTriples effective = _prepare_effective_mappings(mappings, anonymized);
    // This runs outside the fallbacks of run_auto, so an unreadable source is reported as such and
    // does not end as a reflowed document.
    check_source_pdf(source_pdf_path);
    if (strategy == u"auto") return run_auto(source_pdf_path, anonymized, output_path, effective);
    return run_named(source_pdf_path, anonymized, output_path, mappings, effective, strategy);
}

}  // namespace core::document_writers
