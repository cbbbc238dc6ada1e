/*
 * Lets the user pick the replacement style, the PDF save strategy and the entity types to look
 * for. Tables pair each combo text with the value that goes into the settings, so loading and
 * saving work on those values and not on translated texts. The constructor fixes the list of
 * entity types, builds one checkbox for each and then loads the stored state. Saving puts the
 * current choices into the stage and leaves the writing to the dialog's commit.
 */
#include "ui/preferences/pages/anonymization.h"

#include "config/settings_keys.h"
#include "core/anonymization/entity_catalogue.h"
#include "core/i18n.h"
#include "ui/preferences/preferences_stage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

namespace ui {

namespace keys = config::settings_keys;
using core::t;

namespace {

// (catalogue key of the item text, stored value)
struct ComboItem {
    const char *label_key;
    const char *value;
};

// The order is the one shown. The second strings are what gets stored and looked up again, so
// changing one leaves settings stored under the old value without a match; the labels can change
// freely.
constexpr ComboItem STYLE_ITEMS[] = {
    {"settings.style.plausible", "plausible"},
    {"settings.style.placeholder", "placeholder"},
    {"settings.style.scrambler", "char_scrambler"},
    {"settings.style.remove", "remove"},
};

// The PDF writer's strategy names use hyphens, unlike the alias styles.
constexpr ComboItem PDF_ITEMS[] = {
    {"settings.pdf.auto", "auto"},
    {"settings.pdf.stream", "stream-replacement"},
    {"settings.pdf.visual", "visual-overlay"},
    {"settings.pdf.remove_fields", "remove-overlay"},
    {"settings.pdf.scrambler", "char-scrambler"},
};

// The array length is deduced, so a table can grow without a count to maintain. The stored value
// goes into the item's user data, where findData() and currentData() look by default.
template <std::size_t N>
void fill(QComboBox *combo, const ComboItem (&items)[N]) {
    for (const ComboItem &item : items)
        combo->addItem(t(QString::fromLatin1(item.label_key)), QString::fromLatin1(item.value));
}

// An unknown value leaves the selection as it is.
void select_data(QComboBox *combo, const QString &value) {
    const int index = combo->findData(value);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

}  // namespace

// The types must be known before build_ui(), which makes their boxes, and load() needs those boxes
// to exist.
AnonymizationPage::AnonymizationPage(QWidget *parent)
    : PreferencesPage(parent),
      entity_types_(core::anonymization::get_entity_types_for_selected_languages()) {
    build_ui();
    load();
}

void AnonymizationPage::build_ui() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    style_combo_ = new QComboBox(this);
    style_combo_->setObjectName(QStringLiteral("style_combo"));
    fill(style_combo_, STYLE_ITEMS);
    pdf_combo_ = new QComboBox(this);
    pdf_combo_->setObjectName(QStringLiteral("pdf_combo"));
    fill(pdf_combo_, PDF_ITEMS);

    auto *form = new QFormLayout;
    form->addRow(t(QStringLiteral("settings.replacement_style")), style_combo_);
    form->addRow(t(QStringLiteral("settings.pdf_save_strategy")), pdf_combo_);
    level_form_labels(form);
    layout->addLayout(form);

    auto *header = new QLabel(t(QStringLiteral("settings.section.entities")), this);
    header->setProperty("role", QStringLiteral("panel-header"));
    layout->addWidget(header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The height is capped so that a long list of types scrolls inside the page instead of
    // stretching the dialog.
    scroll->setMaximumHeight(200);
    auto *boxes = new QWidget(scroll);
    auto *boxes_layout = new QVBoxLayout(boxes);
    boxes_layout->setContentsMargins(0, 0, 0, 0);
    for (const QString &type : entity_types_) {
        auto *box = new QCheckBox(core::anonymization::get_entity_label(type), boxes);
        // The label is meant for reading; the tooltip shows the type name that the settings key is
        // built from.
        box->setToolTip(type);
        boxes_layout->addWidget(box);
        entity_checkboxes_.insert(type, box);
    }
    scroll->setWidget(boxes);
    layout->addWidget(scroll);
    layout->addStretch(0);
}

// Reads the store again, so edits not yet saved are overwritten. A stored style missing from the
// table leaves the combo alone: on a new page that is its first item, "plausible", which a later
// OK would then stage.
void AnonymizationPage::load() {
    const QSettings settings;
    select_data(style_combo_, keys::value(settings, keys::ALIAS_STYLE).toString());
    select_data(pdf_combo_, keys::value(settings, keys::PDF_SAVE_STRATEGY).toString());
    for (const QString &type : entity_types_) {
        // The lookup gives null for an unknown type, so the boxes and entity_types_ must cover the
        // same names, as build_ui() ensures.
        entity_checkboxes_.value(type)->setChecked(
            keys::value(settings, keys::ENTITY_ENABLED, type).toBool());
    }
}

// Stages every value whether or not it changed. Unchecked types are staged as false and not left
// out, so an earlier true is overwritten.
bool AnonymizationPage::save(PreferencesStage &stage) {
    stage.set(keys::ALIAS_STYLE.name(), style_combo_->currentData().toString());
    stage.set(keys::PDF_SAVE_STRATEGY.name(), pdf_combo_->currentData().toString());
    for (const QString &type : entity_types_)
        stage.set(keys::ENTITY_ENABLED.name(type), entity_checkboxes_.value(type)->isChecked());
    return true;
}

}  // namespace ui
