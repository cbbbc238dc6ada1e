// The way out of the main window: the de-anonymize tab with an answer restored, the context
// menu of the anonymized output, and the retry dialog of a PDF strategy that replaced nothing.

#include "screen_fixtures.h"
#include "screen_registry.h"

#include "base/errors.h"
#include "ui/main_window/main_window.h"
#include "ui/prompter/prompter.h"

#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>

namespace {

using screenshots::install_tiny_italian_model;
using screenshots::letter_path;

QString sample_pdf_path() { return QStringLiteral(VELMORA_SOURCE_DIR "/samples/lettera.pdf"); }

// Lets the window lay itself out at the size of its screen.
void settle(QWidget &window) {
    // The same size as the registered screens, so positions measured after this still hold when
    // main resizes the window, provided the desktop is large enough.
    window.resize(1400, 900);
    window.show();
    // Several passes, because handling one layout event can post further ones.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

std::unique_ptr<ui::MainWindow> anonymized_window(const QString &file,
                                                  ui::MainWindowServices services =
                                                      ui::MainWindowServices::defaults()) {
    // The model has to be in place before the window anonymizes the file. The callers use the
    // result as soon as this function returns, so the run must be complete by then.
    install_tiny_italian_model();
    auto window = std::make_unique<ui::MainWindow>(QStringList{file}, std::move(services));
    window->_on_anonymize();
    return window;
}

std::unique_ptr<QWidget> deanonymized_screen() {
    std::unique_ptr<ui::MainWindow> window = anonymized_window(letter_path());
    const QString anonymized = window->current_anonymized_document()->plain_text;
    // Sections 0 to 3 are the first four paragraphs of the anonymized letter. They keep its
    // placeholders, which gives the de-anonymize step something to restore.
    const QString answer = QStringLiteral("Ecco la lettera con un tono più cordiale:\n\n") +
                           anonymized.section(QStringLiteral("\n\n"), 0, 3);
    window->findChild<QTabWidget *>(QStringLiteral("right_tabs"))->setCurrentIndex(1);
    window->findChild<QTextEdit *>(QStringLiteral("response_edit"))->setPlainText(answer);
    // Works on the text in the response field, so that has to be filled first.
    window->_on_deanonymize();
    return window;
}

// The menu drawn where a right click on the output would open it.
std::unique_ptr<QWidget> output_menu_screen() {
    std::unique_ptr<ui::MainWindow> window = anonymized_window(letter_path());
    // The output needs its final position before the menu can be placed relative to it.
    settle(*window);
    auto *output = window->findChild<QTextEdit *>(QStringLiteral("anon_output"));
    QMenu *menu = window->_build_anon_output_context_menu().release();
    // The window takes over the released menu. Qt::Widget turns the popup into an ordinary child,
    // so it is drawn when main grabs the window; a separate popup window would be missing from the
    // picture.
    menu->setParent(window.get(), Qt::Widget);
    menu->adjustSize();
    // The point is given in the output's coordinates and converted to the window's, as the menu is
    // now a child of the window.
    menu->move(output->mapTo(window.get(), QPoint(220, 90)));
    menu->show();
    menu->raise();
    return window;
}

// Keeps the retry box that the save asks with, instead of running it.
class RetryBoxCatcher : public ui::QtPrompter {
public:
    // Answers at once with a path in the temporary folder, so no file dialog opens and nothing is
    // saved elsewhere.
    QString save_file_name(QWidget *, const QString &, const QString &initial, const QString &,
                           QString *) override {
        return folder_.filePath(initial);
    }
    int choose(QWidget *, const QString &title, const QString &text,
               const QString &informative_text, const QStringList &choices,
               const QString &cancel) override {
        box_ = ui::build_choice_box(nullptr, title, text, informative_text, choices, cancel);
        // Not an index into the choices, so no retry strategy is picked.
        return -1;
    }
    std::unique_ptr<QMessageBox> box_;

private:
    QTemporaryDir folder_;
};

std::unique_ptr<QWidget> pdf_retry_screen() {
    ui::MainWindowServices services = ui::MainWindowServices::defaults();
    // Replaces the PDF writer with one that throws on each call, which leads the save to the retry
    // question without depending on the sample's content.
    services.write_pdf = [](const QString &, const auto &, const QString &, const auto &,
                            const QString &) -> core::documents::writers::PreservedPdfWriteResult {
        throw base::RuntimeError(QStringLiteral(
            "Stream replacement non ha applicato sostituzioni. Prova con 'Visual Overlay' o "
            "'Character Scrambler'."));
    };
    std::unique_ptr<ui::MainWindow> window = anonymized_window(sample_pdf_path(), services);
    auto catcher = std::make_unique<RetryBoxCatcher>();
    // The catcher is handed over on the next line, so this plain pointer is the way to reach its
    // box; it is valid only until the previous prompter is put back.
    RetryBoxCatcher *caught = catcher.get();
    std::unique_ptr<ui::Prompter> previous = ui::set_prompter(std::move(catcher));
    window->_save_anon_as(QStringLiteral("pdf"), QStringLiteral("stream-replacement"));
    // The box must be taken out first: putting the previous prompter back returns the catcher, and
    // the discarded result destroys it.
    std::unique_ptr<QMessageBox> box = std::move(caught->box_);
    ui::set_prompter(std::move(previous));
    return box;
}

// The dialog has no fixed size: an invalid QSize makes main adjust it to its content.
const bool registered = screenshots::add_screens({
    {"main-window-deanonymized", deanonymized_screen, QSize(1400, 900)},
    {"main-window-output-menu", output_menu_screen, QSize(1400, 900)},
    {"pdf-retry-dialog", pdf_retry_screen, QSize()},
});

}  // namespace
