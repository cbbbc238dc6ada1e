/*
 * Decides in which mode the input and the anonymized result are shown, and draws both in it. The
 * mode comes from _selected_input_mode, and each view falls back to plain text when the content
 * for that mode is empty. The input is drawn from the stored sources under a flag that keeps the
 * edit handler out, so changing the mode does not lose markup. Drawing the output also refreshes
 * the save actions and the visible page, so code that changes either document has to render the
 * output afterwards.
 */
#include "ui/main_window/main_window.h"

#include "base/text.h"
#include "core/i18n.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QStackedWidget>
#include <QStyle>
#include <QTextEdit>

namespace ui {

using core::t;

namespace {

// A rendering into the editor must not count as the user's typing: the flag is down again on
// every way out, a failure included.
class RenderingFlag {
public:
    // Holds a reference, so the flag must outlive this object. The destructor sets false rather
    // than the former value, so two of these on the same flag must not be nested.
    explicit RenderingFlag(bool &flag) : flag_(flag) { flag_ = true; }
    ~RenderingFlag() { flag_ = false; }
    // A copy would lower the flag when it is destroyed, while the first object is still rendering.
    RenderingFlag(const RenderingFlag &) = delete;
    RenderingFlag &operator=(const RenderingFlag &) = delete;

private:
    bool &flag_;
};

// Sets the "mode" property that style sheet rules can select on: "mono" for plain text, empty for
// the other modes.
void apply_mode_property(QTextEdit *editor, MainWindow::OutputMode mode) {
    if (!editor)
        return;
    editor->setProperty("mode", mode == MainWindow::OutputMode::PLAIN ? QStringLiteral("mono")
                                                                      : QString());
    // Qt does not re-evaluate property selectors when a property changes; removing and applying
    // the style again makes the new value count.
    editor->style()->unpolish(editor);
    editor->style()->polish(editor);
}

}  // namespace

QString MainWindow::_mode_label(OutputMode mode) {
    switch (mode.value()) {
    case OutputMode::PLAIN: return t(QStringLiteral("mode.plain_text"));
    case OutputMode::MARKDOWN: return t(QStringLiteral("menu.output_markdown"));
    default: return t(QStringLiteral("mode.preserved_format"));
    }
}

// The order is the rule: the force-plain box wins, then the selector's entry, then the loaded
// document's preference, then plain text. An empty selector has no valid data, so the preference
// matters before the selector is first filled.
MainWindow::OutputMode MainWindow::_selected_input_mode() const {
    if (_is_force_plain_enabled())
        return OutputMode::PLAIN;
    if (input_mode_selector_) {
        const QVariant data = input_mode_selector_->currentData();
        if (data.isValid())
            return OutputMode::from_text(data.toString());
    }
    if (current_loaded_document_)
        return _preferred_mode_for_loaded_document(*current_loaded_document_);
    return OutputMode::PLAIN;
}

// Picks the richest form the document can supply. HTML alone is not enough for the preserved mode;
// the document must also declare support for it.
MainWindow::OutputMode MainWindow::_preferred_mode_for_loaded_document(
    const LoadedDocument &loaded) {
    if (loaded.preserve_format_supported && !loaded.rich_text_html.isEmpty())
        return OutputMode::PRESERVED;
    if (!loaded.markdown_text.isEmpty())
        return OutputMode::MARKDOWN;
    return OutputMode::PLAIN;
}

void MainWindow::_update_input_mode_selector() {
    if (!input_mode_selector_)
        return;
    // Read before clear(), which would wipe the selection this depends on.
    const OutputMode current = _selected_input_mode();
    // Clearing and refilling change the current index; without the blocker each change would run
    // _on_input_mode_changed and render in the middle of the rebuild.
    const QSignalBlocker blocker(input_mode_selector_);
    input_mode_selector_->clear();
    for (OutputMode mode : OutputMode::members())
        input_mode_selector_->addItem(_mode_label(mode), mode.to_text());
    input_mode_selector_->setCurrentIndex(input_mode_selector_->findData(current.to_text()));
    input_mode_selector_->setEnabled(!_is_force_plain_enabled());
}

// The selector already holds the new mode, but input_widget_mode_ still names the one on screen,
// so the capture must come before the rendering.
void MainWindow::_on_input_mode_changed() {
    _capture_input_source_if_plain();
    _render_input_preview();
    _render_anonymized_output();
}

// Text is read back in plain mode alone: "**a**" shown as Markdown would return as "a" and the
// source would lose its markup.
void MainWindow::_capture_input_source_if_plain() {
    if (input_edit_ && input_widget_mode_ == OutputMode::PLAIN)
        input_plain_source_ = input_edit_->toPlainText();
}

// Returns the loaded document itself while the text still equals its plain text, keeping its
// format and path. Otherwise it wraps the text in a new "text" document: in Markdown mode "x"
// fills both plain and Markdown, while in plain mode without a rich source the Markdown stays
// empty.
MainWindow::LoadedDocument MainWindow::_resolve_loaded_document_for_input(
    const QString &text) const {
    if (input_source_kind_ == u"document" && current_loaded_document_ &&
        current_loaded_document_->plain_text == text)
        return *current_loaded_document_;
    const OutputMode mode = _selected_input_mode();
    QString markdown = mode == OutputMode::MARKDOWN ? text : QString();
    QString html;
    bool preserve = false;
    // A rich source carries its HTML along in whatever mode is selected, and the text also fills
    // the Markdown if that is still empty.
    if (input_has_rich_source_) {
        html = input_rich_html_source_;
        preserve = !html.isEmpty();
        if (markdown.isEmpty() && !text.isEmpty())
            markdown = text;
    } else if (mode == OutputMode::PRESERVED && !text.isEmpty()) {
        markdown = text;
    }
    return LoadedDocument(text, markdown, html, QStringLiteral("text"), std::nullopt, preserve, {});
}

void MainWindow::_render_input_preview() {
    const OutputMode mode = _selected_input_mode();
    _apply_input_preview_style(mode);
    if (!input_edit_)
        return;
    // Setting the editor's content fires its change signal; the flag makes the handler return
    // before it touches the sources or drops the document.
    const RenderingFlag rendering(is_rendering_input_preview_);
    if (!current_loaded_document_) {
        QString source = input_plain_source_;
        // With no stored source, the editor's own text is used, so a rendering does not wipe it.
        if (source.isEmpty())
            source = input_edit_->toPlainText();
        if (mode == OutputMode::PRESERVED && input_has_rich_source_ &&
            !input_rich_html_source_.isEmpty())
            input_edit_->setHtml(input_rich_html_source_);
        else if (mode != OutputMode::PLAIN && !source.isEmpty())
            input_edit_->setMarkdown(source);
        else
            input_edit_->setPlainText(source);
    } else {
        const LoadedDocument &loaded = *current_loaded_document_;
        if (mode == OutputMode::PRESERVED && !loaded.rich_text_html.isEmpty())
            input_edit_->setHtml(loaded.rich_text_html);
        else if (mode == OutputMode::MARKDOWN && !loaded.markdown_text.isEmpty())
            input_edit_->setMarkdown(loaded.markdown_text);
        else
            input_edit_->setPlainText(loaded.plain_text);
    }
    // Records the requested mode even when the content fell back: a document without HTML in
    // preserved mode is drawn as plain text but is not captured as a plain source.
    input_widget_mode_ = mode;
}

void MainWindow::_apply_input_preview_style(OutputMode mode) {
    apply_mode_property(input_edit_, mode);
}

// The save actions are updated before the null check, so they follow the documents even without an
// output widget.
void MainWindow::_render_anonymized_output() {
    const OutputMode mode = _selected_input_mode();
    _apply_output_render_style(mode);
    _update_docx_save_action();
    if (!anon_output_)
        return;
    if (!current_anonymized_document_) {
        anon_output_->clear();
    } else {
        const AnonymizedDocument &document = *current_anonymized_document_;
        if (mode == OutputMode::PRESERVED && !document.rich_text_html.isEmpty())
            anon_output_->setHtml(document.rich_text_html);
        else if (mode == OutputMode::MARKDOWN && !document.markdown_text.isEmpty())
            anon_output_->setMarkdown(document.markdown_text);
        else
            anon_output_->setPlainText(document.plain_text);
    }
    // Comes last because it reads the text just placed in the output.
    _update_anon_stack();
}

void MainWindow::_apply_output_render_style(OutputMode mode) {
    apply_mode_property(anon_output_, mode);
}

// Page 1 holds the content and page 0 is shown when there is none. Output made of blanks alone
// counts as none, but a session with one mapping is enough for page 1.
void MainWindow::_update_anon_stack() {
    if (!anon_stack_)
        return;
    const bool has_output = anon_output_ && !base::text::strip(anon_output_->toPlainText()).isEmpty();
    // The content page holds the mapping too: a loaded session is reviewed there before
    // anything is anonymized.
    const bool has_mapping = session_ && session_->mapping_count() > 0;
    anon_stack_->setCurrentIndex(has_output || has_mapping ? 1 : 0);
}

// Needs the source and its result together. Merged files carry the format "mixed" and so do not
// qualify.
bool MainWindow::_can_save_preserved_docx() const {
    return current_loaded_document_ && current_anonymized_document_ &&
           current_loaded_document_->source_format == u"docx" &&
           current_anonymized_document_->available_outputs.count(OutputMode::PRESERVED) > 0;
}

// Unlike the DOCX check, this one also requires the path of the source file.
bool MainWindow::_can_save_preserved_pdf() const {
    return current_loaded_document_ && current_anonymized_document_ &&
           current_loaded_document_->source_format == u"pdf" &&
           current_loaded_document_->source_path.has_value() &&
           current_anonymized_document_->available_outputs.count(OutputMode::PRESERVED) > 0;
}

// Has to run whenever the loaded or the anonymized document changes; _render_anonymized_output
// does this. Each action may be null and is then skipped.
void MainWindow::_update_docx_save_action() {
    if (save_docx_action_)
        save_docx_action_->setEnabled(_can_save_preserved_docx());
    const bool pdf = _can_save_preserved_pdf();
    if (save_pdf_submenu_)
        save_pdf_submenu_->setEnabled(pdf);
    for (QAction *action : {save_pdf_auto_action_, save_pdf_precise_action_,
                            save_pdf_visual_action_, save_pdf_remove_action_,
                            save_pdf_scrambler_action_}) {
        if (action)
            action->setEnabled(pdf);
    }
}

}  // namespace ui
