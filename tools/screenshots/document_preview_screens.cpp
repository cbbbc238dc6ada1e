// The large input preview: the sample letter in the preserved format and as plain text.

#include "screen_registry.h"

#include "core/documents/readers/reader_factory.h"
#include "core/i18n.h"
#include "ui/document_preview_window/document_preview_window.h"
#include "ui/main_window/main_window.h"

namespace {

using OutputMode = ui::MainWindow::OutputMode;

// Loads the letter anew on each build, so the two modes and themes share no state.
std::unique_ptr<QWidget> preview(OutputMode mode) {
    const auto letter = core::documents::readers::load_document(
        QStringLiteral(VELMORA_SOURCE_DIR "/samples/lettera.docx"));
    ui::DocumentPreviewWindow::Content content;
    content.plain_text = letter.plain_text;
    // The plain text is set in both modes; leaving html empty is what separates the plain preview
    // from the preserved one.
    if (mode == OutputMode::PRESERVED)
        content.html = letter.rich_text_html;
    return std::make_unique<ui::DocumentPreviewWindow>(
        core::t(QStringLiteral("preview.title"),
                {{QStringLiteral("mode"), ui::MainWindow::_mode_label(mode)}}),
        content);
}

// The lambdas bind the mode because a screen's build function takes no arguments; the letter is
// read only when a screen is rendered.
const bool registered = screenshots::add_screens({
    {"document-preview-preserved", [] { return preview(OutputMode::PRESERVED); }, QSize(900, 700)},
    {"document-preview-plain", [] { return preview(OutputMode::PLAIN); }, QSize(900, 700)},
});

}  // namespace
