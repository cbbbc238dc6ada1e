/*
 * Builds the window's input side and keeps the record of what the input currently is: free text or
 * loaded documents, its plain text, its HTML and whether that HTML counts as formatted. Dropped
 * text and edits in the editor both write this shared record, then bring the mode selector and the
 * views in line with it. Rendering the preview raises is_rendering_input_preview_, which is how
 * the edit handler tells it from the user's typing. An edit made while a document is the source
 * turns the input back into free text and discards both the loaded and the anonymized document.
 */
#include "ui/main_window/main_window.h"

#include "core/i18n.h"
#include "ui/drop_zone/drop_zone.h"
#include "ui/drop_zone/editor_file_drops.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>

#include <algorithm>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace ui {

using core::t;

// The layout takes each added widget as a child of the panel, but the panel itself is returned
// without a parent, so the caller has to place it.
QWidget *MainWindow::_build_left_panel() {
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 8, 8, 8);

    auto *header = new QLabel(t(QStringLiteral("label.input")));
    header->setProperty("role", QStringLiteral("panel-header"));
    layout->addWidget(header);

    input_source_label_ = new QLabel(t(QStringLiteral("label.source_free_text")));
    input_source_label_->setObjectName(QStringLiteral("input_source_label"));
    input_source_label_->setProperty("role", QStringLiteral("source-hint"));
    layout->addWidget(input_source_label_);

    input_drop_ = new DropZone(t(QStringLiteral("placeholder.input")));
    input_drop_->setObjectName(QStringLiteral("input_drop"));
    connect_guarded(input_drop_, &DropZone::files_dropped,
                    [this](const QStringList &paths) { _load_files(paths); });
    connect_guarded(input_drop_, &DropZone::text_dropped,
                    [this](const QString &text) { _on_input_text_dropped(text); });
    // Stretch 1 here against 2 for the editor: spare height is shared about one to two between
    // them.
    layout->addWidget(input_drop_, 1);

    auto *toolbar = new QToolBar;
    toolbar->setObjectName(QStringLiteral("preview_toolbar"));
    toolbar->setMovable(false);
    toolbar->addWidget(new QLabel(t(QStringLiteral("label.preview_mode"))));
    input_mode_selector_ = new QComboBox;
    input_mode_selector_->setObjectName(QStringLiteral("input_mode_selector"));
    connect_guarded(input_mode_selector_, &QComboBox::currentIndexChanged,
                    [this](int) { _on_input_mode_changed(); });
    toolbar->addWidget(input_mode_selector_);
    force_plain_checkbox_ = new QCheckBox(t(QStringLiteral("label.force_plain_text")));
    force_plain_checkbox_->setObjectName(QStringLiteral("force_plain_checkbox"));
    force_plain_checkbox_->setToolTip(t(QStringLiteral("tooltip.force_plain_text")));
    connect_guarded(force_plain_checkbox_, &QCheckBox::toggled,
                    [this](bool checked) { _on_force_plain_toggled(checked); });
    toolbar->addWidget(force_plain_checkbox_);
    toolbar->addSeparator();
    auto *large_preview = new QPushButton(t(QStringLiteral("label.large_preview")));
    large_preview->setObjectName(QStringLiteral("large_preview_button"));
    connect_guarded(large_preview, &QPushButton::clicked, [this] { _open_input_preview(); });
    toolbar->addWidget(large_preview);
    // The expanding filler takes up the width the toolbar has left after its controls.
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    toolbar->addWidget(spacer);
    layout->addWidget(toolbar);

    input_edit_ = new QTextEdit;
    input_edit_->setObjectName(QStringLiteral("input_edit"));
    input_edit_->setPlaceholderText(t(QStringLiteral("placeholder.input")));
    connect_guarded(input_edit_, &QTextEdit::textChanged,
                    [this] { _on_input_editor_text_changed(); });
    // The placeholder invites a drop on the editor too: files go where the zone sends them.
    connect(new EditorFileDrops(input_edit_), &EditorFileDrops::files_dropped, input_drop_,
            &DropZone::files_dropped);
    layout->addWidget(input_edit_, 2);

    // The selector is still empty at this point, so its first mode comes from a loaded document if
    // there is one, and is plain text otherwise.
    _update_input_mode_selector();
    return panel;
}

// The source fields are set before setPlainText because that call fires the editor's change
// handler: with the kind already "text", the handler re-reads the text but skips the branch that
// leaves a document. The closing render may show the text as Markdown, while input_plain_source_
// keeps it unrendered.
void MainWindow::_on_input_text_dropped(const QString &text) {
    current_loaded_document_.reset();
    input_source_kind_ = QStringLiteral("text");
    input_plain_source_ = text;
    input_rich_html_source_.clear();
    input_has_rich_source_ = false;
    input_widget_mode_ = OutputMode::PLAIN;
    _set_input_source_banner_for_text();
    input_edit_->setPlainText(text);
    _update_input_mode_selector();
    _render_input_preview();
}

// The comparison ignores case, so "PDF" and "pdf" get the same icon. An empty or unknown format
// falls through to the folder.
QString MainWindow::_source_icon_for_format(const QString &source_format) {
    const QString format = source_format.toLower();
    if (format == u"pdf")
        return QStringLiteral("\U0001F4C4");
    if (format == u"doc" || format == u"docx")
        return QStringLiteral("\U0001F9FE");
    if (format == u"markdown" || format == u"md")
        return QStringLiteral("\U0001F4DD");
    if (format == u"txt" || format == u"text")
        return QStringLiteral("\U0001F4C3");
    // The trailing U+FE0F asks for the emoji form of the character before it.
    if (format == u"mixed")
        return QStringLiteral("\U0001F5C2\uFE0F");
    return QStringLiteral("\U0001F4C1");
}

// One path names the file and shows its format's icon; otherwise the banner gives the number of
// paths under the "mixed" icon. Setting the kind to "document" is what makes the user's next edit
// switch the input back to free text.
void MainWindow::_set_input_source_banner_for_document(
    const std::vector<LoadedDocument> &loaded_documents, const QStringList &paths) {
    input_source_kind_ = QStringLiteral("document");
    QString text;
    if (paths.size() == 1 && !loaded_documents.empty()) {
        const LoadedDocument &document = loaded_documents.front();
        const QString path = document.source_path.value_or(paths.front());
        QString format = document.source_format;
        if (format.isEmpty()) {
            // The suffix without its leading dots, as it is written.
            const QString name = QFileInfo(path).fileName();
            const qsizetype dot = name.lastIndexOf(u'.');
            // "report.final.PDF" gives "PDF". With "README" (no dot, -1) or ".pdf" (dot at 0) the
            // format stays empty and the folder icon is used.
            format = dot > 0 ? name.mid(dot + 1) : QString();
        }
        text = _source_icon_for_format(format) + u' ' +
               t(QStringLiteral("label.source_document"),
                 {{QStringLiteral("name"), QFileInfo(path).fileName()}});
    } else {
        text = _source_icon_for_format(QStringLiteral("mixed")) + u' ' +
               t(QStringLiteral("label.source_documents"),
                 {{QStringLiteral("count"), static_cast<int>(paths.size())}});
    }
    // The text is kept in its own field as well, so it is recorded even when there is no label to
    // show it.
    input_source_label_text_ = text;
    if (input_source_label_)
        input_source_label_->setText(text);
}

void MainWindow::_set_input_source_banner_for_text() {
    input_source_kind_ = QStringLiteral("text");
    input_source_label_text_ = t(QStringLiteral("label.source_free_text"));
    if (input_source_label_)
        input_source_label_->setText(input_source_label_text_);
}

// Searches a lower-cased copy, so the tokens must be lower case and "<TABLE" counts too. The space
// in "<a " keeps tags such as "<abbr" from matching. A hit on "style=" says little about HTML that
// the editor wrote itself, so the edit handler also asks editor_has_formatting.
bool MainWindow::_html_has_rich_content(const QString &html) {
    static const std::array<const char *, 14> rich_tokens{
        "<ul", "<ol", "<li", "<table", "<tr", "<td", "<th", "<h1",
        "<h2", "<h3", "<a ", "font-weight", "font-style", "style="};
    const QString lowered = html.toLower();
    return std::any_of(rich_tokens.begin(), rich_tokens.end(), [&lowered](const char *token) {
        return lowered.contains(QLatin1String(token));
    });
}

bool MainWindow::editor_has_formatting() const {
    // The editor writes a style attribute and font settings into the HTML of any text, typed or
    // not, so the HTML alone cannot tell formatted content from plain text: the document can.
    const QTextDocument *document = input_edit_->document();
    if (!document->rootFrame()->childFrames().isEmpty())
        return true;  // tables and frames
    // Lists and headings belong to the block, while bold, links and the like belong to the
    // fragments inside it, so both levels are checked. The walk stops at the first hit;
    // unformatted text is walked to its end.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.textList() || block.blockFormat().headingLevel() > 0)
            return true;
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            // One property set on a fragment, such as a bold weight, is enough.
            if (!fragment.fragment().charFormat().properties().isEmpty())
                return true;
        }
    }
    return false;
}

// Text that the preview rendering puts into the editor must not reach the source fields: Markdown
// shown as formatted text would come back without its markup and replace the original.
void MainWindow::_on_input_editor_text_changed() {
    if (is_rendering_input_preview_)
        return;
    input_plain_source_ = input_edit_->toPlainText();
    input_rich_html_source_ = input_edit_->toHtml();
    // Both tests must agree: the document has to hold real formatting, and its HTML has to show it
    // in one of the known tokens.
    input_has_rich_source_ =
        editor_has_formatting() && _html_has_rich_content(input_rich_html_source_);
    // The edited text no longer matches the loaded document, so that document and its anonymized
    // result are dropped, and the last call clears the output. The preview is not rendered here,
    // as that would replace the editor's content while the user types.
    if (input_source_kind_ != u"text") {
        current_loaded_document_.reset();
        current_anonymized_document_.reset();
        _set_input_source_banner_for_text();
        _update_input_mode_selector();
        _render_anonymized_output();
    }
}

// A missing checkbox counts as off.
bool MainWindow::_is_force_plain_enabled() const {
    return force_plain_checkbox_ && force_plain_checkbox_->isChecked();
}

// The capture comes first because the rendering overwrites the editor; input_widget_mode_ still
// tells how the present content was shown. Checking the box also writes plain text into the
// selector, so unchecking enables the selector again but leaves it on plain text until another
// mode is picked.
void MainWindow::_on_force_plain_toggled(bool) {
    _capture_input_source_if_plain();
    _update_input_mode_selector();
    _render_input_preview();
    _render_anonymized_output();
    statusBar()->showMessage(_is_force_plain_enabled()
                                 ? t(QStringLiteral("status.force_plain_on"))
                                 : t(QStringLiteral("status.force_plain_off")),
                             3000);
}

}  // namespace ui
