/*
 * Copies the anonymized document to the clipboard or saves it as a file, driven by a format name.
 * The context menu of the anonymized output calls _copy_anon_as and _save_anon_as, which pick the
 * matching text from current_anonymized_document_ and fall back to the plain text where the richer
 * form is empty. Text formats end in _save_text_to_file, while "docx" and "pdf" go to
 * _save_preserved_output, which asks for its own path.
 */
#include "ui/main_window/main_window.h"

#include "base/errors.h"
#include "config/settings_keys.h"
#include "core/i18n.h"
#include "core/text_file.h"
#include "ui/prompter/prompter.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>
#include <QTextEdit>

#include <array>
#include <memory>

namespace ui {

using core::t;
namespace keys = config::settings_keys;

namespace {


// The strategy stored in the preferences when it names one of the explicit strategies, else
// "auto".
QString stored_pdf_strategy() {
    // The names must match the strategy names exactly, including case: a stored value that differs
    // in any way is read as "auto".
    static constexpr std::array<const char *, 4> explicit_strategies{
        "stream-replacement", "visual-overlay", "remove-overlay", "char-scrambler"};
    const QVariant value = keys::value(QSettings(), keys::PDF_SAVE_STRATEGY);
    // A missing value or one of another type skips the comparison and gives "auto".
    if (value.typeId() == QMetaType::QString) {
        for (const char *name : explicit_strategies) {
            if (value.toString() == QLatin1String(name))
                return value.toString();
        }
    }
    return QStringLiteral("auto");
}

// The text of a <pre> element: only "&", "<" and ">" need a character reference there.
QString escape_pre_text(QString text) {
    // The ampersand has to go first. "a<b" becomes "a&lt;b"; if "&" were replaced last, the new
    // reference would be escaped again into "a&amp;lt;b".
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

}  // namespace

void MainWindow::_copy_to_clipboard(const QString &text) {
    QApplication::clipboard()->setText(text);
    statusBar()->showMessage(t(QStringLiteral("msg.copy_success")), 2000);
}

// Any format other than "markdown" and "html", such as the menu's "plain", copies the plain text,
// as do those two when their own text is empty.
void MainWindow::_copy_anon_as(const QString &fmt) {
    if (!current_anonymized_document_)
        return;
    const AnonymizedDocument &document = *current_anonymized_document_;
    if (fmt == u"markdown" && !document.markdown_text.isEmpty())
        _copy_to_clipboard(document.markdown_text);
    else if (fmt == u"html" && !document.rich_text_html.isEmpty())
        _copy_to_clipboard(document.rich_text_html);
    else
        _copy_to_clipboard(document.plain_text);
}

// Does nothing without an anonymized document or for an unknown format name.
void MainWindow::_save_anon_as(const QString &fmt, const QString &strategy) {
    if (!current_anonymized_document_)
        return;
    const AnonymizedDocument &document = *current_anonymized_document_;
    if (fmt == u"txt") {
        _save_text_to_file(document.plain_text,
            t(QStringLiteral("file.anonymized_stem")) + QStringLiteral(".txt"));
    } else if (fmt == u"md") {
        _save_text_to_file(document.markdown_text.isEmpty() ? document.plain_text
                                                            : document.markdown_text,
                           t(QStringLiteral("file.anonymized_stem")) + QStringLiteral(".md"),
                               QStringLiteral("Markdown (*.md)"));
    } else if (fmt == u"html") {
        // Plain text is wrapped in <pre> to keep its line breaks and spacing, and must be escaped
        // so that its characters are not read as tags. Existing rich text is already HTML and is
        // written as it stands.
        const QString html = document.rich_text_html.isEmpty()
                                 ? QStringLiteral("<pre>") + escape_pre_text(document.plain_text) +
                                       QStringLiteral("</pre>")
                                 : document.rich_text_html;
        _save_text_to_file(html, QStringLiteral("anonimizzato.html"),
                           t(QStringLiteral("filter.html_file")) + QStringLiteral(" (*.html)"));
    } else if (fmt == u"docx") {
        // The file type is decided by the source format of the loaded document, not by the format
        // name given here.
        _save_preserved_output();
    } else if (fmt == u"pdf") {
        // An explicit strategy wins over the preference. With "auto" the stored preference is
        // used, which may itself turn out to be "auto".
        _save_preserved_output(strategy == u"auto" ? stored_pdf_strategy() : strategy);
    }
}

// The caller owns the returned menu, and its actions go away with it. Building is separate from
// showing, so the menu can be inspected without opening it.
std::unique_ptr<QMenu> MainWindow::_build_anon_output_context_menu() {
    auto menu = std::make_unique<QMenu>(this);
    menu->addAction(t(QStringLiteral("menu.copy_selection")), anon_output_, &QTextEdit::copy);
    menu->addAction(t(QStringLiteral("menu.select_all")), anon_output_, &QTextEdit::selectAll);
    menu->addSeparator();
    // The reference to the local menu pointer is used only while the menu is being built. The
    // slots themselves capture just the window.
    const auto add = [this, &menu](const QString &label, auto slot) {
        connect(menu->addAction(label), &QAction::triggered, this,
                guarded(std::move(slot)));
    };
    add(t(QStringLiteral("menu.copy_as_text")), [this] { _copy_anon_as(QStringLiteral("plain")); });
    add(t(QStringLiteral("menu.copy_as_markdown")),
        [this] { _copy_anon_as(QStringLiteral("markdown")); });
    add(t(QStringLiteral("menu.copy_as_html")), [this] { _copy_anon_as(QStringLiteral("html")); });
    menu->addSeparator();
    add(t(QStringLiteral("menu.save_as_txt")), [this] { _save_anon_as(QStringLiteral("txt")); });
    add(t(QStringLiteral("menu.save_as_md")), [this] { _save_anon_as(QStringLiteral("md")); });
    add(t(QStringLiteral("menu.save_as_html")), [this] { _save_anon_as(QStringLiteral("html")); });
    return menu;
}

void MainWindow::_anon_output_context_menu(const QPoint &pos) {
    // exec blocks until the menu closes, and the temporary owner lives to the end of this
    // statement, so the menu exists for as long as it is shown.
    _build_anon_output_context_menu()->exec(anon_output_->mapToGlobal(pos));
}

void MainWindow::_save_text_to_file(const QString &text, const QString &default_name,
                                    const QString &file_filter) {
    // Empty text returns before the dialog opens, so no empty file is created.
    if (text.isEmpty())
        return;
    const QString path =
        prompter().save_file_name(this, t(QStringLiteral("btn.save_as")), default_name, file_filter);
    if (path.isEmpty())
        return;
    try {
        core::write_text_file(path, text);
        statusBar()->showMessage(t(QStringLiteral("status.saved"),
            {{QStringLiteral("path"), path}}), 3000);
    } catch (const std::exception &e) {
        prompter().critical(this, t(QStringLiteral("msg.error")),
                            t(QStringLiteral("msg.cannot_save"),
                                {{QStringLiteral("error"), base::error_message(e)}}));
    }
}

}  // namespace ui
