/*
 * Edits the interface language, the document language for entity recognition, the Tesseract paths
 * and the working languages. The working languages are shown as checkboxes for installed OCR data,
 * so saving has to translate OCR codes back into catalogue languages and merge them with the list
 * in force. Values go into the stage, and a change of interface language also queues a restart
 * notice for after the commit. The language wizard can change what is available, after which the
 * checkboxes and the recognition combo are rebuilt.
 */
#include "ui/preferences/pages/languages.h"

#include "config/settings.h"
#include "config/settings_keys.h"
#include "core/i18n.h"
#include "core/models/language_manager.h"
#include "core/models/ocr_components_manager.h"
#include "ui/components/catalogue_names.h"
#include "ui/preferences/preferences_stage.h"
#include "ui/prompter/prompter.h"
#include "ui/setup_wizard/setup_wizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSettings>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ui {

namespace keys = config::settings_keys;
using core::t;

namespace {

// The catalogue language that uses this OCR code.
std::optional<core::models::LanguageModel> language_of_ocr_code(const QString &ocr_code) {
    // Catalogue languages and OCR data use separate codes, and this maps back from the second to
    // the first. The first match wins, and a code no language uses gives nothing.
    for (const core::models::LanguageModel &language : core::models::AVAILABLE_LANGUAGES()) {
        if (language.tesseract_code == ocr_code)
            return language;
    }
    return std::nullopt;
}

// Falls back to the language now active when none was ever stored, so load() selects that one and
// save() does not take an untouched combo for a change.
QString stored_ui_language(const QSettings &settings) {
    return settings.value(keys::UI_LANGUAGE.name(), core::get_language()).toString();
}

// A line edit with a browse button beside it.
QWidget *path_row(QLineEdit *edit, QPushButton *browse) {
    // Made without a parent: the form takes the row in, and the row's layout moves both widgets
    // under it.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(browse);
    return row;
}

}  // namespace

// The configured OCR languages are taken before build_ui(), which makes the checkboxes from them.
LanguagesPage::LanguagesPage(QWidget *parent)
    : PreferencesPage(parent), available_ocr_languages_(config::current_config()->ocr_languages) {
    build_ui();
    load();
}

void LanguagesPage::build_ui() {
    const auto [inner, layout] = make_scrollable_body(16);
    layout->setSpacing(10);

    ui_language_combo_ = new QComboBox(inner);
    ui_language_combo_->setObjectName(QStringLiteral("ui_language_combo"));
    // The native name is shown and the code is kept as item data, which load() and save() work
    // with.
    for (const auto &[code, native_name] : core::available_languages())
        ui_language_combo_->addItem(native_name, code);
    ner_language_combo_ = new QComboBox(inner);
    ner_language_combo_->setObjectName(QStringLiteral("ner_language_combo"));
    rebuild_ner_languages();
    auto *form = new QFormLayout;
    form->addRow(t(QStringLiteral("label.language")), ui_language_combo_);
    form->addRow(t(QStringLiteral("settings.ner_language_doc")), ner_language_combo_);
    level_form_labels(form);
    layout->addLayout(form);

    auto *header = new QLabel(t(QStringLiteral("settings.section.ocr")), inner);
    header->setProperty("role", QStringLiteral("panel-header"));
    layout->addWidget(header);

    tesseract_cmd_edit_ = new QLineEdit(inner);
    tesseract_cmd_edit_->setObjectName(QStringLiteral("tesseract_cmd_edit"));
    auto *browse_exe = new QPushButton(t(QStringLiteral("btn.browse")), inner);
    connect(browse_exe, &QPushButton::clicked, this, &LanguagesPage::browse_tesseract);
    tessdata_edit_ = new QLineEdit(inner);
    tessdata_edit_->setObjectName(QStringLiteral("tessdata_edit"));
    auto *browse_data = new QPushButton(t(QStringLiteral("btn.browse")), inner);
    connect(browse_data, &QPushButton::clicked, this, &LanguagesPage::browse_tessdata);

    auto *boxes = new QWidget(inner);
    ocr_langs_layout_ = new QGridLayout(boxes);
    ocr_langs_layout_->setContentsMargins(0, 0, 0, 0);
    ocr_langs_layout_->setHorizontalSpacing(14);
    ocr_langs_layout_->setVerticalSpacing(6);
    rebuild_ocr_checkboxes();

    auto *add_language = new QPushButton(t(QStringLiteral("btn.add_language")), inner);
    add_language->setObjectName(QStringLiteral("add_language_button"));
    connect(add_language, &QPushButton::clicked, this, &LanguagesPage::on_add_language);

    auto *ocr_form = new QFormLayout;
    ocr_form->addRow(t(QStringLiteral("settings.tesseract_exe")),
                     path_row(tesseract_cmd_edit_, browse_exe));
    ocr_form->addRow(t(QStringLiteral("settings.tessdata_dir")),
                     path_row(tessdata_edit_, browse_data));
    ocr_form->addRow(t(QStringLiteral("settings.ocr_languages_installed")), boxes);
    ocr_form->addRow(QString(), add_language);
    level_form_labels(ocr_form);
    layout->addLayout(ocr_form);
    layout->addStretch();
}

// Called while the page is built and again after the wizard. The checks are set from the working
// languages in force, not carried over from the old boxes.
void LanguagesPage::rebuild_ocr_checkboxes() {
    // Emptied first, since its pointers refer to boxes that are about to be deleted.
    ocr_language_checkboxes_.clear();
    while (QLayoutItem *item = ocr_langs_layout_->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so the old box is handed to
        // deleteLater() separately.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const QStringList working = core::models::get_working_languages();
    // Counts boxes actually placed, not languages visited, so skipped ones leave no gap. With two
    // columns, the third box has position 2 and lands in row 1, column 0.
    int position = 0;
    for (const config::OCRLanguageConfig &ocr : available_ocr_languages_) {
        // "osd" is Tesseract's data for orientation and script detection and not a language to
        // choose. Languages without installed data get no box, which
        // compute_new_working_languages() relies on.
        if (ocr.code == QLatin1String("osd") || !core::models::is_language_installed(ocr.code))
            continue;
        auto *box = new QCheckBox(
            QStringLiteral("%1 (%2)").arg(
                components::ocr_language_name(ocr.code, ocr.display_name), ocr.code),
            ocr_langs_layout_->parentWidget());
        box->setToolTip(ocr.code);
        const std::optional<core::models::LanguageModel> language = language_of_ocr_code(ocr.code);
        // A code that no catalogue language uses starts unchecked.
        box->setChecked(language && working.contains(language->code));
        ocr_language_checkboxes_.insert(ocr.code, box);
        ocr_langs_layout_->addWidget(box, position / 2, position % 2);
        ++position;
    }
}

// Refills the combo from the working languages in force, keeping the selection where it still
// exists. Signals are blocked so that clearing and refilling do not show up as user changes.
void LanguagesPage::rebuild_ner_languages() {
    const QSignalBlocker blocker(ner_language_combo_);
    // Must be read before clear(), which drops the selection together with the items.
    const QString selected = ner_language_combo_->currentData().toString();
    ner_language_combo_->clear();
    ner_language_combo_->addItem(t(QStringLiteral("settings.auto_detect")), QString());
    for (const core::models::LanguageModel &language : core::models::working_language_objects())
        ner_language_combo_->addItem(components::language_name(language), language.code);
    const int index = ner_language_combo_->findData(selected);
    // A language that is no longer offered falls back to row 0, automatic detection.
    ner_language_combo_->setCurrentIndex(index >= 0 ? index : 0);
}

// Sets the combos and paths from the store; the checkboxes are left to rebuild_ocr_checkboxes(). A
// stored language that is not among the items leaves that combo's selection as it is.
void LanguagesPage::load() {
    const QSettings settings;
    const int ui_index = ui_language_combo_->findData(stored_ui_language(settings));
    if (ui_index >= 0)
        ui_language_combo_->setCurrentIndex(ui_index);
    const int ner_index = ner_language_combo_->findData(
        keys::value(settings, keys::NER_LANGUAGE_OVERRIDE).toString());
    if (ner_index >= 0)
        ner_language_combo_->setCurrentIndex(ner_index);
    tesseract_cmd_edit_->setText(keys::value(settings, keys::OCR_TESSERACT_CMD).toString());
    tessdata_edit_->setText(keys::value(settings, keys::OCR_TESSDATA_DIR).toString());
}

// Keeps the present order and appends additions. With A, B and C in force, A unchecked, B checked,
// C without a box and D newly checked, the first loop keeps B and C and the second adds D: B, C,
// D.
QStringList LanguagesPage::compute_new_working_languages() const {
    QStringList result;
    QSet<QString> taken;
    for (const QString &code : core::models::get_working_languages()) {
        const std::optional<core::models::LanguageModel> language =
            core::models::get_language_by_code(code);
        // A code the catalogue no longer knows is dropped here, and a repeated one is kept once.
        if (!language || taken.contains(code))
            continue;
        // Only an existing box that is unchecked drops a language: one without installed OCR
        // data has no box and stays.
        const QCheckBox *box = ocr_language_checkboxes_.value(language->tesseract_code);
        if (!box || box->isChecked()) {
            result.append(code);
            taken.insert(code);
        }
    }
    for (auto it = ocr_language_checkboxes_.cbegin(); it != ocr_language_checkboxes_.cend(); ++it) {
        if (!it.value()->isChecked())
            continue;
        const std::optional<core::models::LanguageModel> language = language_of_ocr_code(it.key());
        // Languages kept by the first loop have checked boxes too, so they come up again here;
        // `taken` stops a second entry.
        if (language && !taken.contains(language->code)) {
            result.append(language->code);
            taken.insert(language->code);
        }
    }
    return result;
}

// The one refusal, an empty list of working languages, is checked before anything is staged, so
// this page then adds nothing to the stage.
bool LanguagesPage::save(PreferencesStage &stage) {
    const QStringList working = compute_new_working_languages();
    if (working.isEmpty()) {
        prompter().warning(this, t(QStringLiteral("msg.error")),
                           t(QStringLiteral("msg.keep_one_language")));
        return false;
    }
    // The stage is not written yet, so the store still holds the old language to compare with.
    const QString previous_ui_language = stored_ui_language(QSettings());
    const QString ui_language = ui_language_combo_->currentData().toString();
    stage.set(keys::UI_LANGUAGE.name(), ui_language);
    stage.set(keys::NER_LANGUAGE_OVERRIDE.name(), ner_language_combo_->currentData().toString());
    stage.set(keys::OCR_TESSERACT_CMD.name(), tesseract_cmd_edit_->text().trimmed());
    stage.set(keys::OCR_TESSDATA_DIR.name(), tessdata_edit_->text().trimmed());
    stage.set(keys::WORKING_LANGUAGES.name(), working);
    // The notice waits for the commit, so it does not appear when a later page refuses and nothing
    // gets written.
    if (ui_language != previous_ui_language) {
        // The page outlives the commit: the dialog commits before it closes.
        QPointer<LanguagesPage> page(this);
        stage.after_commit([page] {
            prompter().information(page, t(QStringLiteral("msg.restart_required")),
                                   t(QStringLiteral("msg.restart_message")));
        });
    }
    return true;
}

// Blocks until the wizard closes. Its result is not checked, so both rebuilds also run after a
// cancel; the recognition combo keeps its choice if that language is still offered.
void LanguagesPage::on_add_language() {
    SetupWizard wizard(this, /*force_language_step=*/true);
    wizard.exec();
    // What the wizard stored counts from now on; unsaved box changes are dropped.
    rebuild_ocr_checkboxes();
    rebuild_ner_languages();
}

// Puts the chosen path into the edit and nothing more; it reaches the stage through save(). An
// empty path leaves the text as it was.
void LanguagesPage::browse_tesseract() {
    const QString path = prompter().open_file_name(
        this, t(QStringLiteral("dialog.tesseract.select_exe")), QString(), QString());
    if (!path.isEmpty())
        tesseract_cmd_edit_->setText(path);
}

// Works like browse_tesseract(), but asks for an existing folder.
void LanguagesPage::browse_tessdata() {
    const QString folder =
        prompter().existing_folder(this, t(QStringLiteral("dialog.tesseract.select_tessdata")));
    if (!folder.isEmpty())
        tessdata_edit_->setText(folder);
}

}  // namespace ui
