// The mapping viewer on the anonymized Italian letter (findings excluded, a category off, a
// forced word), the import preview, and the two word-list pages of the preferences.

#include "screen_fixtures.h"
#include "screen_registry.h"

#include "config/settings_keys.h"
#include "core/mapping_transfer/import_manager.h"
#include "ui/main_window/main_window.h"
#include "ui/mapping_viewer/import_preview_dialog.h"
#include "ui/mapping_viewer/mapping_viewer.h"
#include "ui/preferences/pages/exclusions.h"
#include "ui/preferences/pages/forced.h"
#include "ui/prompter/prompter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSettings>
#include <QTableWidget>

namespace {

using screenshots::in_dialog;
namespace keys = config::settings_keys;

// Answers every box with OK while a screen is built, so no modal box waits for a click.
class SilentPrompter : public ui::Prompter {
public:
    // Every box is answered with OK whatever buttons it offers, so the caller carries on as if the
    // user had agreed.
    QMessageBox::StandardButton message(QWidget *, Kind, const QString &, const QString &,
                                        QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton) override {
        return QMessageBox::Ok;
    }
    // The three file pickers return an empty result, which is also what Qt's own file dialogs give
    // on cancel, so no file is chosen while a screen is built.
    QStringList open_file_names(QWidget *, const QString &, const QString &,
                                const QString &) override {
        return {};
    }
    QString open_file_name(QWidget *, const QString &, const QString &, const QString &) override {
        return {};
    }
    QString save_file_name(QWidget *, const QString &, const QString &, const QString &,
                           QString *) override {
        return {};
    }
};

// The letter anonymized with "Eni" forced, as the session the viewer shows.
std::shared_ptr<core::anonymization::Session> letter_session() {
    screenshots::install_tiny_italian_model();
    // set_prompter() hands back the prompter it replaces. It is kept until the window's work is
    // done and then put back, so screens built later do not inherit the silent one.
    std::unique_ptr<ui::Prompter> previous = ui::set_prompter(std::make_unique<SilentPrompter>());
    ui::MainWindow window({screenshots::letter_path()});
    auto *viewer = window.findChild<ui::MappingViewer *>(QStringLiteral("mapping_viewer"));
    // The order matters: the add handler gets the word from the input field, and the list has to
    // hold "Eni" before _on_apply_exclusions() runs.
    viewer->forced_input()->setText(QStringLiteral("Eni"));
    viewer->_on_add_forced_word();
    window._on_apply_exclusions();
    ui::set_prompter(std::move(previous));
    // The window is local and destroyed on return; the shared pointer keeps the session alive for
    // the viewer.
    return window.session();
}

std::unique_ptr<QWidget> viewer_screen() {
    QSettings().setValue(keys::PERMANENT_EXCLUSIONS.name(), QStringList{QStringLiteral("Roma")});
    // The word-list screens share the program's home: both themes start from the same lists.
    QSettings().setValue(keys::PERMANENT_FORCED_ANONYMIZATIONS.name(), QStringList{});
    // The viewer has no owner until in_dialog() puts it into a layout at the end of this function.
    auto *viewer = new ui::MappingViewer;
    // This viewer is not the one inside letter_session()'s window, which is gone by the time
    // refresh() runs; only the session passes between them.
    viewer->refresh(letter_session());
    QTableWidget *table = viewer->table();
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString original = table->item(row, 2)->text();
        // Whole texts are compared, case included: a row with "Torino" is ticked, one with
        // "torino" is not. Each row needs an item in column 2, because its text is read directly.
        if (original == QLatin1String("Torino") || original == QLatin1String("Luca Ferrari"))
            viewer->exclude_item(row)->setCheckState(Qt::Checked);
    }
    // Stops at the first type that has a checkbox: EMAIL_ADDRESS if present, otherwise
    // PHONE_NUMBER, and with neither no box is ticked.
    for (const char *type : {"EMAIL_ADDRESS", "PHONE_NUMBER"}) {
        if (QCheckBox *box = viewer->category_checkbox(QString::fromLatin1(type))) {
            box->setChecked(true);
            break;
        }
    }
    // The word is only typed, not added, so the input field appears filled in.
    viewer->forced_input()->setText(QStringLiteral("dottoressa"));
    return in_dialog(viewer);
}

std::unique_ptr<QWidget> import_preview() {
    core::mapping_transfer::ImportDiff diff;
    // arg(i) numbers the entries, from "Nuovo 0" with "A0" up to "Nuovo 11" with "A11"; no file is
    // read for this preview.
    for (int i = 0; i < 12; ++i)
        diff.new_.emplace_back("PERSON", QStringLiteral("Nuovo %1").arg(i), QStringLiteral("A%1").arg(i));
    for (int i = 0; i < 5; ++i)
        diff.duplicates.emplace_back("LOCATION", QStringLiteral("Citta %1").arg(i), QStringLiteral("B%1").arg(i));
    diff.conflicts.emplace_back("PERSON", QStringLiteral("Mario Rossi"), QStringLiteral("Carlo Neri"));
    diff.conflicts.emplace_back("LOCATION", QStringLiteral("Milano"), QStringLiteral("Pavia"));
    return std::make_unique<ui::ImportPreviewDialog>(diff);
}

template <typename Page, typename Key>
std::unique_ptr<QWidget> word_page(const Key &key, const QStringList &words) {
    // Stored before the page is constructed, so a page that loads its list in its constructor
    // finds these words. The value stays in the settings afterwards, which is why viewer_screen()
    // resets both lists.
    QSettings().setValue(key.name(), words);
    return in_dialog(new Page, 0);
}

// Runs during static initialisation, when no QApplication exists yet, so only functions are
// registered; widgets and settings are touched when a screen is built.
const bool registered = screenshots::add_screens({
    {"mapping-viewer", viewer_screen, QSize(1000, 720)},
    {"import-preview", import_preview, QSize()},
    {"preferences-exclusions-page",
     [] {
         return word_page<ui::ExclusionsPage>(
             keys::PERMANENT_EXCLUSIONS,
             {QStringLiteral("Roma"), QStringLiteral("Studio Legale Bianchi"), QStringLiteral("Eni")});
     },
     QSize(620, 460)},
    {"preferences-forced-page",
     [] {
         return word_page<ui::ForcedPage>(
             keys::PERMANENT_FORCED_ANONYMIZATIONS,
             {QStringLiteral("Progetto Aurora"), QStringLiteral("dottoressa")});
     },
     QSize(620, 460)},
});

}  // namespace
