#include "core/documents/writers/pdf_writer.h"

#include "base/errors.h"
#include "core/documents/writers/pdf_mappings.h"
#include "core/documents/writers/pdf_original_search.h"
#include "core/documents/writers/pdf_output_check.h"
#include "core/documents/writers/pdf_overlay_writer.h"
#include "core/documents/writers/pdf_reflow_writer.h"
#include "core/documents/writers/pdf_source_check.h"
#include "core/documents/writers/pdf_strategy_detector.h"
#include "core/documents/writers/pdf_stream_writer.h"
#include "core/documents/writers/pdf_visible_content.h"
#include "core/documents/writers/staged_output.h"

#include <algorithm>

namespace core::documents::writers {

namespace {

using documents::readers::AnonymizedDocument;

constexpr char kStream[] = "stream-replacement";
constexpr char kOverlay[] = "visual-overlay";
constexpr char kRemoval[] = "remove-overlay";
constexpr char kScrambler[] = "char-scrambler";
constexpr char kReflow[] = "reflow-fallback";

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

// Runs one writer into a file beside the destination and moves it into place only when the
// checks pass. `write` answers the writer's count.
template <typename Write>
int write_checked(const PdfSourceFacts &source, const QString &output_path,
                  const MappingTriples &mappings, const Checks &checks, Write write) {
    StagedOutput staged(output_path);
    const int count = write(staged.path());
    if (checks.zero_count_fails && count == 0) throw base::RuntimeError(checks.zero_message);
    if (!checks.invisible_message.isEmpty() && !_pdf_has_visible_content(staged.path()))
        throw base::RuntimeError(checks.invisible_message);
    check_written_pdf(staged.path(), mappings, &source, true, checks.leak_message);
    staged.commit();
    return count;
}

QString try_instead(const char *first, const char *second) {
    return QStringLiteral(" Prova con '%1' o '%2'.").arg(QLatin1String(first), QLatin1String(second));
}

QString page_numbers(const QList<int> &pages) {
    QStringList numbers;
    for (int page : pages) numbers.append(QString::number(page + 1));
    return numbers.join(QStringLiteral(", "));
}

// Rewriting text leaves what a picture shows: a page that shows pictures, or whose text layer
// does not decode, cannot be anonymized so.
void refuse_pages_needing_ocr(const PdfSourceFacts &source, const QString &hint) {
    if (source.ocr_pages.isEmpty()) return;
    throw base::RuntimeError(
        QStringLiteral("Stream replacement non può anonimizzare le pagine con immagini o testo non "
                       "decodificabile (pagine %1).")
            .arg(page_numbers(source.ocr_pages)) +
        hint);
}

PreservedPdfWriteResult run_stream(const QString &source_path, const PdfSourceFacts &source,
                                   const QString &output, const MappingTriples &effective,
                                   const Checks &checks, const QString &hint) {
    refuse_pages_needing_ocr(source, hint);
    StreamReplacementResult result{output, kStream, 0};
    write_checked(source, output, effective, checks, [&](const QString &path) {
        result.replaced_count = write_anonymized_pdf_stream(source_path, path, effective).replaced_count;
        return result.replaced_count;
    });
    return {result.destination, result.strategy, result.replaced_count};
}

template <typename Overlay>
PreservedPdfWriteResult run_overlay(const QString &source_path, const PdfSourceFacts &source,
                                    const QString &output, const MappingTriples &mappings,
                                    const Checks &checks, const QString &strategy, Overlay overlay) {
    const int count = write_checked(source, output, mappings, checks, [&](const QString &path) {
        return overlay(source_path, path, mappings);
    });
    return {output, strategy, count};
}

// The text with every occurrence of an original replaced by its alias, letter case ignored, as
// the copies of a PDF replace every occurrence that its text layer shows: the detector may
// have taken one occurrence of a word and left another ("Studio" in a heading, "studio" in a
// sentence).
QString with_every_original_replaced(const QString &text, const OriginalSearch &search) {
    QList<OriginalSearch::Occurrence> found = search.find_all(text);
    // From the start; of two at one place the longer, so that "Mario Rossi" is not left as
    // "Luca Rossi" by the alias of "Mario".
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        return a.start != b.start ? a.start < b.start : a.length > b.length;
    });
    QString result;
    qsizetype copied = 0;
    for (const auto &occurrence : found) {
        if (occurrence.start < copied) continue;  // inside one replaced already
        result += QStringView(text).mid(copied, occurrence.start - copied);
        result += search.triples()[occurrence.triple].alias;
        copied = occurrence.start + occurrence.length;
    }
    result += QStringView(text).mid(copied);
    return result;
}

// The last resort lays out the anonymized text alone; it too must hold no original.
PreservedPdfWriteResult run_reflow(const AnonymizedDocument &anonymized, const QString &output,
                                   const MappingTriples &effective) {
    const OriginalSearch search(effective);
    AnonymizedDocument laid_out = anonymized;
    laid_out.plain_text = with_every_original_replaced(anonymized.plain_text, search);
    laid_out.markdown_text = with_every_original_replaced(anonymized.markdown_text, search);
    StagedOutput staged(output);
    _write_reflow_pdf(laid_out, staged.path());
    check_written_pdf(staged.path(), effective, nullptr, false,
                      QStringLiteral("Il PDF riformattato contiene ancora dati originali."));
    staged.commit();
    return {output, kReflow, 0};
}

PreservedPdfWriteResult run_named(const QString &source_path, const AnonymizedDocument &anonymized,
                                  const QString &output, const MappingTriples &mappings,
                                  const MappingTriples &effective, const QString &strategy) {
    const bool has_effective = !effective.empty();
    if (strategy == kScrambler) {
        const MappingTriples scrambled = _build_scrambler_mappings(mappings, anonymized);
        const QString hint = try_instead("Visual Overlay", "Stream Replacement");
        return run_overlay(source_path, read_source_facts(source_path, scrambled), output, scrambled,
                           {!scrambled.empty(), "Character Scrambler non ha applicato sostituzioni." + hint, {},
                            "Character Scrambler ha lasciato dati originali nel PDF." + hint},
                           kScrambler, _write_overlay_pdf);
    }
    const PdfSourceFacts source = read_source_facts(source_path, effective);
    if (strategy == kStream) {
        const QString hint = try_instead("Visual Overlay", "Character Scrambler");
        return run_stream(source_path, source, output, effective,
                          {has_effective, "Stream replacement non ha applicato sostituzioni." + hint,
                           "Output stream replacement non valido (PDF senza contenuto visibile)." + hint,
                           "Stream replacement ha lasciato dati originali nel PDF." + hint},
                          hint);
    }
    if (strategy == kOverlay) {
        const QString hint = try_instead("Stream Replacement", "Character Scrambler");
        return run_overlay(source_path, source, output, effective,
                           {has_effective, "Visual Overlay non ha applicato sostituzioni." + hint, {},
                            "Visual Overlay ha lasciato dati originali nel PDF." + hint},
                           kOverlay, _write_overlay_pdf);
    }
    const QString hint = try_instead("Visual Overlay", "Stream Replacement");
    return run_overlay(source_path, source, output, effective,
                       {has_effective, "Rimozione campi non ha applicato sostituzioni." + hint, {},
                        "Rimozione campi ha lasciato dati originali nel PDF." + hint},
                       kRemoval, _write_removal_overlay_pdf);
}

PreservedPdfWriteResult run_auto(const QString &source_path, const AnonymizedDocument &anonymized,
                                 const QString &output, const MappingTriples &effective) {
    const QString resolved = detect_pdf_strategy(source_path);
    if (resolved != kStream && resolved != kOverlay)
        throw base::RuntimeError(QStringLiteral("Strategia PDF auto-risolta non gestita: ") + resolved);
    try {
        const PdfSourceFacts source = read_source_facts(source_path, effective);
        if (resolved == kStream) {
            try {
                return run_stream(source_path, source, output, effective,
                                  {!effective.empty(), QStringLiteral("Stream replacement non ha applicato sostituzioni."),
                                   QStringLiteral("Output stream replacement non valido: PDF senza contenuto visibile."),
                                   QStringLiteral("Stream replacement ha lasciato dati originali nel PDF.")},
                                  QString());
            } catch (const std::exception &) {
            }
        }
        // A copy that painted nothing keeps the layout when the source holds no original: nothing
        // can leak from it. When it holds one, the overlay missed it.
        return run_overlay(source_path, source, output, effective,
                           {!source.held.empty(), QStringLiteral("Nessuna sostituzione applicata nel PDF preservato."),
                            {}, QStringLiteral("Visual Overlay ha lasciato dati originali nel PDF.")},
                           kOverlay, _write_overlay_pdf);
    } catch (const std::exception &) {
    }
    return run_reflow(anonymized, output, effective);
}

}  // namespace

PreservedPdfWriteResult write_anonymized_pdf(
    const QString &source_pdf_path, const AnonymizedDocument &anonymized,
    const QString &output_path, const std::vector<core::anonymization::Mapping> &mappings,
    const QString &strategy) {
    if (!is_accepted_strategy(strategy))
        throw base::RuntimeError(QStringLiteral("Strategia PDF non supportata: ") + strategy);
    const MappingTriples effective = _prepare_effective_mappings(mappings, anonymized);
    // A document of another kind has no layout to keep: the anonymized text is laid out anew.
    if (strategy == u"auto" && _is_other_kind_of_file(source_pdf_path))
        return run_reflow(anonymized, output_path, effective);
    check_source_pdf(source_pdf_path);
    if (strategy == u"auto") return run_auto(source_pdf_path, anonymized, output_path, effective);
    return run_named(source_pdf_path, anonymized, output_path, mappings, effective, strategy);
}

}  // namespace core::documents::writers
