/*
 * Builds one checkbox per catalogue language and turns the ticks into the stored list of working
 * languages. The constructor runs build_ui() before load_defaults(), because the second ticks
 * boxes that the first has put into language_checkboxes_. The boxes themselves hold the choice:
 * is_complete() and commit() read them directly, so there is no second copy to keep in step.
 * Settings are written in commit() alone.
 */
#include "ui/setup_wizard/steps/languages.h"

#include "config/settings_keys.h"
#include "core/i18n.h"
#include "core/models/language_manager.h"
#include "core/models/ocr_components_manager.h"
#include "ui/components/catalogue_names.h"

#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QSettings>
#include <QVBoxLayout>

#include <cstdio>

namespace ui {

namespace {

namespace keys = config::settings_keys;
using components::language_name;

// The table is built on the first call and reused after that. A code without an entry gives 0.0,
// so the box then shows the size of the language's own model alone.
double ocr_size_mb(const QString &tesseract_code) {
    static const QHash<QString, double> sizes = [] {
        QHash<QString, double> by_code;
        for (const core::models::TesseractLanguage &language : core::models::DEFAULT_LANGUAGES())
            by_code.insert(language.code, language.size_mb);
        return by_code;
    }();
    return sizes.value(tesseract_code, 0.0);
}

}  // namespace

QString language_box_text(const QString &name, double total_mb, const QString &status) {
    // printf's fixed notation rounds the exact binary value, a half to even.
    char total[64];
    // For example, 12.5 becomes "12" and 13.5 becomes "14".
    std::snprintf(total, sizeof total, "%.0f", total_mb);
    return name + QStringLiteral(" (~") + QString::fromLatin1(total) +
           QStringLiteral(" MB) \u2014 ") + status;
}

LanguagesStep::LanguagesStep(QWidget *parent) : SetupStep(parent) {
    build_ui();
    load_defaults();
}

void LanguagesStep::build_ui() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(10);
    auto *description = new QLabel(core::t(QStringLiteral("dialog.working_languages.desc")));
    description->setWordWrap(true);
    layout->addWidget(description);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *list = new QWidget;
    auto *list_layout = new QVBoxLayout(list);
    list_layout->setContentsMargins(8, 4, 8, 4);
    list_layout->setSpacing(6);

    const QSet<QString> installed = core::models::installed_language_codes();
    for (const core::models::LanguageModel &language : core::models::AVAILABLE_LANGUAGES()) {
        const double total = language.size_mb + ocr_size_mb(language.tesseract_code);
        const QString status = core::t(installed.contains(language.code)
                                           ? QStringLiteral("dialog.working_languages.status_installed")
                                           : QStringLiteral("dialog.working_languages.status_download"));
        auto *box = new QCheckBox(language_box_text(language_name(language), total, status));
        box->setToolTip(QStringLiteral("spaCy: ") + language.spacy_model_name +
                        QStringLiteral("  /  Tesseract: ") + language.tesseract_code);
        // Unticking has to be reported as well as ticking, since clearing the last ticked box
        // makes the step incomplete again.
        connect(box, &QCheckBox::toggled, this, [this] { emit step_complete(); });
        language_checkboxes_.append({language.code, box});
        list_layout->addWidget(box);
    }
    list_layout->addStretch();
    scroll->setWidget(list);
    layout->addWidget(scroll);

    auto *note = new QLabel(core::t(QStringLiteral("dialog.working_languages.note")));
    note->setWordWrap(true);
    note->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(note);
}

void LanguagesStep::load_defaults() {
    QSet<QString> selected;
    // The presence of the key decides, not its content. A stored choice is narrowed to the
    // languages whose model is installed, so it can end with no box ticked and the step
    // incomplete. Without the key the defaults are ticked unfiltered, which may include languages
    // still to be downloaded.
    if (QSettings().contains(keys::WORKING_LANGUAGES.name())) {
        const QSet<QString> installed = core::models::installed_language_codes();
        for (const QString &code : core::models::get_working_languages()) {
            if (installed.contains(code))
                selected.insert(code);
        }
    } else {
        const QStringList defaults = core::models::default_working_languages();
        selected = QSet<QString>(defaults.begin(), defaults.end());
    }
    for (const auto &[code, box] : language_checkboxes_)
        box->setChecked(selected.contains(code));
}

bool LanguagesStep::is_complete() const {
    for (const auto &entry : language_checkboxes_) {
        if (entry.second->isChecked())
            return true;
    }
    return false;
}

void LanguagesStep::commit() {
    QStringList codes;
    for (const auto &[code, box] : language_checkboxes_) {
        if (box->isChecked())
            codes.append(code);
    }
    if (codes.isEmpty())
        return;
    // Reached only with at least one code, so an empty selection leaves an earlier stored list as
    // it was.
    QSettings settings;
    settings.setValue(keys::WORKING_LANGUAGES.name(), codes);
    settings.sync();
}

}  // namespace ui
