#include "ui/document_preview_window/document_preview_window.h"

#include <QFontDatabase>
#include <QKeySequence>
#include <QShortcut>
#include <QTextEdit>
#include <QVBoxLayout>

namespace ui {

DocumentPreviewWindow::DocumentPreviewWindow(const QString &title, const Content &content)
    : QWidget(nullptr), preview_edit_(new QTextEdit(this)) {
    setWindowTitle(title);
    resize(900, 700);
    // A window of its own without buttons: Escape closes it, as it would a dialog.
    auto *close_on_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close_on_escape, &QShortcut::activated, this, &QWidget::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(preview_edit_);
    preview_edit_->setObjectName(QStringLiteral("preview_edit"));
    preview_edit_->setReadOnly(true);
    if (!content.html.isEmpty()) {
        preview_edit_->setHtml(content.html);
    } else if (!content.markdown_text.isEmpty()) {
        preview_edit_->setMarkdown(content.markdown_text);
    } else {
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        preview_edit_->setFont(fixed);
        // The application style sheet names the widgets' font family; a rule of the editor's
        // own keeps the fixed-pitch one.
        preview_edit_->setStyleSheet(
            QStringLiteral("QTextEdit { font-family: \"%1\"; }").arg(fixed.family()));
        preview_edit_->setPlainText(content.plain_text);
    }
}

}  // namespace ui
