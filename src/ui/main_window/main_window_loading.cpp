/*
 * Reads files into the window. Paths from the dialog or a drop are read away from the GUI thread
 * into a local result, which is then merged into one loaded document before the source fields,
 * banner, mode selector and both views are refreshed. A file that fails does not stop the others;
 * the failures are reported together at the end. Files meant for the response take a shorter way:
 * the first one is read and its text goes straight into the response editor.
 */
#include "ui/main_window/main_window.h"

#include "base/errors.h"
#include "base/text.h"
#include "core/i18n.h"
#include "ui/app/busy_work.h"
#include "ui/prompter/prompter.h"

#include <QFileInfo>
#include <QTextEdit>

namespace ui {

using core::t;

namespace {

QString file_name(const QString &path) { return QFileInfo(path).fileName(); }

// What one load read, in the order of the paths.
struct ReadResult {
    // Runs parallel to paths: the document at index i was read from the path at index i.
    std::vector<MainWindow::LoadedDocument> documents;
    QStringList paths;
    QStringList errors;
};

}  // namespace

// A cancelled dialog gives an empty list and changes nothing. The "all files" filter lets other
// types through, and _load_files sorts those out.
void MainWindow::_on_open_files() {
    const QStringList paths = prompter().open_file_names(
        this, t(QStringLiteral("menu.open_file")), QString(),
        t(QStringLiteral("filter.supported_documents")) +
            QStringLiteral(" (*.txt *.md *.pdf *.docx *.png *.jpg *.jpeg *.tif *.tiff *.bmp);;") +
            t(QStringLiteral("filter.all_files")) + QStringLiteral(" (*.*)"));
    if (!paths.isEmpty())
        _load_files(paths);
}

// Free text already in the editor is kept and the files are appended to it, whereas a document
// loaded earlier is replaced.
void MainWindow::_load_files(const QStringList &paths) {
    ReadResult read;
    {
        // The guard lives in this inner block, so it is gone before the merge and the message box
        // below.
        const WaitCursor wait;
        const QString not_supported = t(QStringLiteral("msg.type_not_supported"));
        const MainWindowServices &services = services_;
        // The lambda holds references to locals, so the work must have ended before this call
        // returns; the code below reads the result at once.
        run_off_gui_thread(this, [&read, &paths, &services, &not_supported] {
            for (const QString &path : paths) {
                if (!services.is_supported(path)) {
                    read.errors.append(file_name(path) + QStringLiteral(": ") + not_supported);
                    continue;
                }
                try {
                    // If loading throws, neither list has grown, which keeps documents and paths
                    // aligned.
                    read.documents.push_back(services.load_document(path));
                    read.paths.append(path);
                } catch (const std::exception &e) {
                    read.errors.append(file_name(path) + QStringLiteral(": ") +
                                       base::error_message(e));
                }
            }
        });
    }

    QStringList plain_sections;
    QStringList markdown_sections;
    QStringList warnings;  // each reader's, named by its file, for a document of several
    for (qsizetype i = 0; i < read.paths.size(); ++i) {
        const LoadedDocument &document = read.documents[static_cast<size_t>(i)];
        const QString name = file_name(read.paths[i]);
        for (const QString &warning : document.warnings)
            if (!base::text::strip(warning).isEmpty())
                warnings.append(name + QStringLiteral(": ") + base::text::strip(warning));
        // A document without plain text adds no section, and if none has any, the present input
        // stays as it is.
        if (!document.plain_text.isEmpty())
            plain_sections.append(QStringLiteral("# --- ") + name + QStringLiteral(" ---\n") +
                                  document.plain_text);
        if (!document.markdown_text.isEmpty())
            markdown_sections.append(QStringLiteral("## ") + name + QStringLiteral("\n\n") +
                                     document.markdown_text);
    }

    if (!plain_sections.isEmpty()) {
        // With "Hello" typed and a.txt holding "World", the result is "Hello", a blank line, "#
        // --- a.txt ---" and "World".
        const QString existing =
            current_loaded_document_ ? QString() : input_edit_->toPlainText();
        const QString joined_plain = plain_sections.join(QStringLiteral("\n\n"));
        const QString combined_plain =
            existing.isEmpty() ? joined_plain
                               : base::text::strip(existing + QStringLiteral("\n\n") + joined_plain);
        // A single file with no text before it is taken over unchanged, without the name header,
        // so its format, path and HTML survive for the preserved-format saves. A merged input
        // becomes "mixed", with no path and no HTML, and those saves stay disabled.
        if (read.documents.size() == 1 && existing.isEmpty()) {
            current_loaded_document_ = read.documents.front();
        } else {
            QString combined_markdown = base::text::strip(markdown_sections.join(QStringLiteral("\n\n")));
            // Without Markdown from the files, the plain text stands in, so Markdown mode still
            // has content.
            if (combined_markdown.isEmpty())
                combined_markdown = combined_plain;
            current_loaded_document_ = LoadedDocument(combined_plain, combined_markdown, QString(),
                                                      QStringLiteral("mixed"), std::nullopt,
                                                      false, warnings);
        }
        // The old result belonged to the replaced input; with it gone, the output rendering below
        // clears the output view.
        current_anonymized_document_.reset();
        _show_document_warnings(current_loaded_document_->warnings);
        _set_input_source_banner_for_document(read.documents, read.paths);
        input_plain_source_ = current_loaded_document_->plain_text;
        input_rich_html_source_ = current_loaded_document_->rich_text_html;
        input_has_rich_source_ = !input_rich_html_source_.isEmpty();
        _update_input_mode_selector();
        _render_input_preview();
        _render_anonymized_output();
    }

    // Reported last, when the files that could be read are already on display.
    if (!read.errors.isEmpty())
        prompter().warning(this, t(QStringLiteral("msg.some_files_not_read")),
                           read.errors.join(u'\n'));
}

// Paths after the first are ignored. The editor is written after the read succeeds, so a failure
// leaves the previous response in place.
void MainWindow::_load_response_files(const QStringList &paths) {
    if (paths.isEmpty())
        return;
    const WaitCursor wait;
    try {
        QString text;
        const MainWindowServices &services = services_;
        const QString path = paths.front();
        run_off_gui_thread(this, [&text, &services, &path] { text = services.read_document(path); });
        response_edit_->setPlainText(text);
    } catch (const std::exception &e) {
        prompter().warning(this, t(QStringLiteral("msg.error")),
                           t(QStringLiteral("msg.cannot_read"),
                             {{QStringLiteral("error"), base::error_message(e)}}));
    }
}

}  // namespace ui
