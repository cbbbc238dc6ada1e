#include "ui/main_window/main_window.h"

#include "base/errors.h"
#include "core/i18n.h"
#include "ui/mapping_viewer/mapping_viewer.h"
#include "ui/preferences/pages/exclusions.h"
#include "ui/prompter/prompter.h"

#include <QGuiApplication>
#include <QStatusBar>
#include <QTextEdit>

#include <array>

namespace ui {

using core::t;

namespace {

// Fragments of the editor's HTML that mark an answer as formatted; searched as written, so an
// upper-case tag does not count.
bool html_marks_rich_answer(const QString &html) {
    static constexpr std::array<const char *, 13> fragments{
        "<ul", "<ol", "<li", "<table", "<tr", "<td", "<th", "<h1", "<h2", "<h3", "<a ",
        "font-weight", "font-style"};
    for (const char *fragment : fragments) {
        if (html.contains(QLatin1String(fragment)))
            return true;
    }
    return false;
}

}  // namespace

void MainWindow::_on_deanonymize() {
    if (!deanonymizer_) {
        prompter().critical(this, t(QStringLiteral("msg.error")),
                            t(QStringLiteral("msg.session_not_initialized")));
        return;
    }
    if (!session_ || session_->mapping_count() == 0) {
        prompter().warning(this, t(QStringLiteral("msg.mapping_absent_title")),
                           t(QStringLiteral("msg.mapping_absent")));
        return;
    }
    if (response_edit_->toPlainText().trimmed().isEmpty()) {
        prompter().warning(this, t(QStringLiteral("msg.input_empty_title")),
                           t(QStringLiteral("msg.input_empty_deanonymize")));
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const QString text = response_edit_->toPlainText();
        const QString source_html = response_edit_->toHtml();
        core::anonymization::DeanonymizeOptions options;
        options.excluded_mappings = mapping_viewer_->get_excluded_mappings();
        options.excluded_categories = mapping_viewer_->get_excluded_categories();
        options.permanent_exclusions = ExclusionsPage::get_permanent_exclusions();
        // Qt's HTML always holds a font weight, so every answer would take the HTML path:
        // there the aliases are searched in the escaped text and the originals go in escaped,
        // so "Rossi & Co." is found and restored as text, never as markup.
        const bool rich = html_marks_rich_answer(source_html);
        if (rich) {
            options.form = core::anonymization::TextForm::HTML;
            final_output_->setHtml(deanonymizer_->deanonymize(source_html, options));
        } else {
            final_output_->setPlainText(deanonymizer_->deanonymize(text, options));
        }
        // An alias that a line break or a paragraph splits stays: the user must know.
        const QStringList left =
            deanonymizer_->unrestored_aliases(rich ? source_html : text, options);
        if (!left.isEmpty()) {
            prompter().warning(this, t(QStringLiteral("msg.warning")),
                               t(QStringLiteral("msg.deanonymize_unrestored"),
                                 {{QStringLiteral("aliases"), left.join(QStringLiteral(", "))}}));
        }
    } catch (const std::exception &e) {
        prompter().critical(this, t(QStringLiteral("msg.error")),
                            t(QStringLiteral("msg.deanonymize_error"),
                              {{QStringLiteral("error"), base::error_message(e)}}));
    }
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace ui
