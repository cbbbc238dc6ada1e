/*
 * Saves the anonymized document in the format of its source, PDF or Word, and records where it
 * went. _save_preserved_output checks that a save is possible, asks for a path and hands the work
 * to the writers in services_. Only the PDF branch loops: when the writer throws
 * base::RuntimeError, _ask_pdf_retry_strategy lets the user pick a strategy that has not been
 * tried, until one succeeds or the user gives up. The destination is stored in the anonymized
 * document only after a successful write.
 */
#include "ui/main_window/main_window.h"

#include "base/errors.h"
#include "core/i18n.h"
#include "ui/prompter/prompter.h"

#include <QFileInfo>
#include <QSet>
#include <QStatusBar>

#include <array>

namespace ui {

using core::t;

namespace {

// The strategies a user may ask for, in the order the retry dialog offers them.
constexpr std::array<const char *, 4> EXPLICIT_PDF_STRATEGIES{
    "stream-replacement", "visual-overlay", "remove-overlay", "char-scrambler"};

// A name without a translation comes back unchanged, so its button still has a text.
QString retry_button_label(const QString &strategy) {
    if (strategy == u"stream-replacement")
        return t(QStringLiteral("pdf.method.stream"));
    if (strategy == u"visual-overlay")
        return t(QStringLiteral("pdf.method.visual"));
    if (strategy == u"remove-overlay")
        return t(QStringLiteral("pdf.method.remove"));
    if (strategy == u"char-scrambler")
        return t(QStringLiteral("pdf.method.scrambler"));
    return strategy;
}

// Also knows "reflow-fallback", which is not in EXPLICIT_PDF_STRATEGIES and so never gets a retry
// button, but can still be named in the status message.
QString status_label(const QString &strategy) {
    if (strategy == u"stream-replacement")
        return t(QStringLiteral("pdf.used.stream"));
    if (strategy == u"visual-overlay")
        return t(QStringLiteral("pdf.used.visual"));
    if (strategy == u"remove-overlay")
        return t(QStringLiteral("pdf.used.remove"));
    if (strategy == u"char-scrambler")
        return t(QStringLiteral("pdf.used.scrambler"));
    if (strategy == u"reflow-fallback")
        return t(QStringLiteral("pdf.used.reflow"));
    return strategy;
}

}  // namespace

bool MainWindow::_can_save_preserved_output() const {
    return _can_save_preserved_docx() || _can_save_preserved_pdf();
}

void MainWindow::_save_preserved_output(const QString &strategy) {
    if (!_can_save_preserved_output()) {
        prompter().information(
            this, t(QStringLiteral("msg.preview_not_available")),
            t(QStringLiteral("msg.preserved_save_unavailable")));
        return;
    }
    // Both current documents are dereferenced from here on without another check, so
    // _can_save_preserved_output may only return true when they exist.
    const LoadedDocument &loaded = *current_loaded_document_;
    // completeBaseName drops only the last suffix: "contract.v2.pdf" gives the stem "contract.v2",
    // to which a hyphen, the translated word and the new extension are added.
    const QString stem = loaded.source_path ? QFileInfo(*loaded.source_path).completeBaseName()
                                            : t(QStringLiteral("file.anonymized_stem"));
    const bool pdf = loaded.source_format == u"pdf";
    const QString path = prompter().save_file_name(
        this, t(QStringLiteral("dialog.save_preserved.title")),
        stem + u'-' + t(QStringLiteral("file.anonymized_stem")) +
            (pdf ? QStringLiteral(".pdf") : QStringLiteral(".docx")),
        pdf ? t(QStringLiteral("filter.pdf_document")) + QStringLiteral(" (*.pdf)")
            : t(QStringLiteral("filter.word_document")) + QStringLiteral(" (*.docx)"));
    if (path.isEmpty())
        return;
    try {
        QString written;
        if (pdf) {
            // Thrown outside the inner try, so it ends in the error box below instead of the retry
            // dialog: another strategy could not replace a missing source path or session.
            if (!loaded.source_path || !session_)
                throw base::RuntimeError(
                    t(QStringLiteral("msg.preserved_source_missing")));
            const std::vector<core::anonymization::Mapping> mappings = session_->iter_mappings();
            QSet<QString> tried;
            QString current = strategy;
            core::documents::writers::PreservedPdfWriteResult result;
            for (;;) {
                // "auto" is not one of the explicit strategies, so all four are still on offer
                // after it fails. A failed "visual-overlay" leaves "stream-replacement",
                // "remove-overlay" and "char-scrambler", and each failed retry takes one more away
                // until the list is empty.
                if (current != u"auto")
                    tried.insert(current);
                // Only base::RuntimeError leads to a retry. Other exceptions leave the loop for
                // the outer handler.
                try {
                    result = services_.write_pdf(*loaded.source_path,
                                                 *current_anonymized_document_, path, mappings,
                                                 current);
                    break;
                } catch (const base::RuntimeError &e) {
                    QStringList remaining;
                    for (const char *name : EXPLICIT_PDF_STRATEGIES) {
                        if (!tried.contains(QLatin1String(name)))
                            remaining.append(QLatin1String(name));
                    }
                    const std::optional<QString> next =
                        _ask_pdf_retry_strategy(base::error_message(e), remaining);
                    // Reached both when the user cancels and when no strategy is left. Returning
                    // here keeps the previous preserved_output_path.
                    if (!next) {
                        statusBar()->showMessage(t(QStringLiteral("status.pdf_save_cancelled")),
                                                 3000);
                        return;
                    }
                    current = *next;
                }
            }
            QString details = QStringLiteral("strategia usata: ") + status_label(result.strategy);
            // Compares the first request with what the writer reports, so the note appears whether
            // the user chose another strategy after a failure or the writer itself reports a
            // different one. After "auto" there is no note, since nothing specific was asked for.
            if (strategy != u"auto" && strategy != result.strategy)
                details += QStringLiteral(" (fallback da ") + status_label(strategy) +
                           QStringLiteral(")");
            details += QStringLiteral(", sostituzioni: ") + QString::number(result.replaced_count);
            statusBar()->showMessage(QStringLiteral("\u2713 Salvato PDF (") + details +
                                         QStringLiteral("): ") + result.destination,
                                     5000);
            written = result.destination;
        } else {
            written = services_.write_docx(*current_anonymized_document_, path);
            statusBar()->showMessage(QStringLiteral("\u2713 Salvato: ") + written, 3000);
        }
        // Comes after both writers, so an exception leaves the old path in place.
        current_anonymized_document_->preserved_output_path = written;
    } catch (const std::exception &e) {
        prompter().critical(this, t(QStringLiteral("msg.error")),
                            QStringLiteral("Impossibile salvare il documento preservato:\n") +
                                base::error_message(e));
    }
}

std::optional<QString> MainWindow::_ask_pdf_retry_strategy(const QString &error_message,
                                                           const QStringList &available_strategies) {
    if (available_strategies.isEmpty()) {
        prompter().warning(this, t(QStringLiteral("msg.save_pdf_failed")),
                           error_message + QStringLiteral("\n\n") +
                               t(QStringLiteral("msg.save_pdf_no_other_method")));
        return std::nullopt;
    }
    // The buttons keep the order of available_strategies, because the chosen index is used
    // directly to look up the strategy.
    QStringList buttons;
    for (const QString &strategy : available_strategies)
        buttons.append(t(QStringLiteral("pdf.retry.try"),
            {{QStringLiteral("method"), retry_button_label(strategy)}}));
    const int chosen = prompter().choose(this, t(QStringLiteral("msg.save_pdf_failed")),
                                         error_message, t(QStringLiteral("msg.save_pdf_retry")),
                                         buttons, t(QStringLiteral("btn.cancel")));
    // An index outside the list counts as cancelling, which also keeps the lookup below within
    // bounds.
    if (chosen < 0 || chosen >= available_strategies.size())
        return std::nullopt;
    return available_strategies[chosen];
}

}  // namespace ui
