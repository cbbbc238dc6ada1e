// The main window: empty, with the committed Italian letter loaded, and after anonymizing it
// through the real detector with the tiny Italian test pipeline as the user's model (its
// anonymize and its de-anonymize tab); and the about box of its Help menu.

#include "screen_fixtures.h"
#include "screen_registry.h"

#include "ui/main_window/main_window.h"
#include "ui/prompter/prompter.h"

#include <QMessageBox>
#include <QTabWidget>
#include <QTextEdit>

namespace {

using screenshots::install_tiny_italian_model;
using screenshots::letter_path;

std::unique_ptr<QWidget> window(const QStringList &files, bool anonymize) {
    install_tiny_italian_model();
    auto main_window = std::make_unique<ui::MainWindow>(files);
    if (anonymize)
        main_window->_on_anonymize();
    return main_window;
}

// The de-anonymize tab after the letter was anonymized, with an answer that uses the aliases.
std::unique_ptr<QWidget> deanonymize_tab() {
    std::unique_ptr<QWidget> main_window = window({letter_path()}, true);
    main_window->findChild<QTabWidget *>(QStringLiteral("right_tabs"))->setCurrentIndex(1);
    const auto *output = main_window->findChild<QTextEdit *>(QStringLiteral("anon_output"));
    main_window->findChild<QTextEdit *>(QStringLiteral("response_edit"))
        ->setPlainText(output->toPlainText().section(u'\n', 0, 4));
    return main_window;
}

// Keeps the title and text of the box the window asks for, instead of showing it.
class RecordingPrompter : public ui::QtPrompter {
public:
    QMessageBox::StandardButton message(QWidget *, Kind, const QString &title,
                                        const QString &text, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton) override {
        title_ = title;
        text_ = text;
        return QMessageBox::Ok;
    }
    QString title_, text_;
};

// The about box as the Help menu opens it, for a released version.
std::unique_ptr<QWidget> about_box() {
    install_tiny_italian_model();
    qputenv("VELMORA_VERSION", "1.4.2");
    auto recording = std::make_unique<RecordingPrompter>();
    RecordingPrompter *asked = recording.get();
    std::unique_ptr<ui::Prompter> previous = ui::set_prompter(std::move(recording));
    ui::MainWindow()._on_about();
    auto box = std::make_unique<QMessageBox>(QMessageBox::Information, asked->title_,
                                             asked->text_, QMessageBox::Ok);
    ui::set_prompter(std::move(previous));
    qunsetenv("VELMORA_VERSION");
    return box;
}

const bool registered = screenshots::add_screens({
    {"main-window-empty", [] { return window({}, false); }, QSize(1400, 900), true},
    {"main-window-letter", [] { return window({letter_path()}, false); }, QSize(1400, 900)},
    {"main-window-anonymized", [] { return window({letter_path()}, true); }, QSize(1400, 900),
     true},
    {"main-window-deanonymize", deanonymize_tab, QSize(1400, 900), true},
    {"about-box", about_box, {}},
});

}  // namespace
