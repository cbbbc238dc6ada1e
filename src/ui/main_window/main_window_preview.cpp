// The large input preview: separate read-only windows with a snapshot of the input.

#include "ui/main_window/main_window.h"

#include "core/i18n.h"
#include "ui/document_preview_window/document_preview_window.h"

#include <QTextEdit>

#include <algorithm>

namespace ui {

std::vector<DocumentPreviewWindow *> MainWindow::preview_windows() const {
    std::vector<DocumentPreviewWindow *> windows;
    for (const auto &window : preview_windows_)
        windows.push_back(window.get());
    return windows;
}

void MainWindow::_open_input_preview() {
    const OutputMode mode = _selected_input_mode();
    DocumentPreviewWindow::Content content;
    if (current_loaded_document_) {
        const LoadedDocument &loaded = *current_loaded_document_;
        content.plain_text = loaded.plain_text;
        if (mode == OutputMode::PRESERVED && !loaded.rich_text_html.isEmpty())
            content.html = loaded.rich_text_html;
        else if (mode == OutputMode::MARKDOWN && !loaded.markdown_text.isEmpty())
            content.markdown_text = loaded.markdown_text;
    } else {
        // Typed text is previewed as it stands, whatever the mode.
        content.plain_text = input_edit_->toPlainText();
    }
    auto window = std::make_unique<DocumentPreviewWindow>(
        core::t(QStringLiteral("preview.title"),
            {{QStringLiteral("mode"), _mode_label(mode)}}), content);
    window->show();
    window->raise();
    window->activateWindow();
    preview_windows_.push_back(std::move(window));
    // Closing only hides a preview window; the hidden ones go now.
    std::erase_if(preview_windows_, [](const auto &kept) { return !kept->isVisible(); });
}

}  // namespace ui
