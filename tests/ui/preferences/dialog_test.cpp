// The preferences dialog: its frame, and a save that stores every page's values or none.

#include "ui/preferences/dialog.h"
#include "ui/preferences/pages/anonymization.h"
#include "ui/preferences/pages/languages.h"
#include "ui/preferences/pages/ner_models.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include "preferences_test_support.h"

namespace ui::testing {
namespace {

using PreferencesDialogTest = PreferencesTest;

// The navigation row and the stack index must agree for each key, and an unknown key such as
// "nonsense" falls back to row 0.
TEST_F(PreferencesDialogTest, OpensAtTheNamedPage) {
    for (const auto &[key, row] : {std::pair<QString, int>{"appearance", 5},
                                   {"ner_models", 2}, {"nonsense", 0}}) {
        PreferencesDialog dialog(nullptr, key);
        EXPECT_EQ(dialog.nav()->currentRow(), row) << key.toStdString();
        EXPECT_EQ(dialog.stack()->currentIndex(), row);
    }
    PreferencesDialog dialog;
    EXPECT_EQ(dialog.nav()->width(), 176);
    EXPECT_EQ(dialog.minimumSize(), QSize(680, 480));
    // Changing the row is enough to switch the page; nothing else is called.
    dialog.nav()->setCurrentRow(1);
    EXPECT_EQ(dialog.stack()->currentWidget(), dialog.page("languages"));
}

// The anonymization page holds valid changes while the languages page refuses. The settings must
// come out identical, so the valid page may not write on its own.
TEST_F(PreferencesDialogTest, ARefusingPageStoresNothingAndCancelKeepsEverything) {
    install_ocr_data({"ita"});
    store(keys::WORKING_LANGUAGES.name(), QStringList{"it"});
    store(keys::ALIAS_STYLE.name(), "placeholder");
    // Taken after the test's own stores, so any later difference comes from the dialog.
    const QVariantMap before = snapshot();

    PreferencesDialog dialog;
    auto *anonymization = static_cast<AnonymizationPage *>(dialog.page("anonymization"));
    anonymization->style_combo()->setCurrentIndex(3);
    anonymization->entity_checkboxes().value("PERSON")->setChecked(false);
    auto *languages = static_cast<LanguagesPage *>(dialog.page("languages"));
    languages->tesseract_cmd_edit()->setText("/opt/tesseract");
    // "it" is the only working language and "ita" is its box, so unticking it leaves none and the
    // languages page refuses to save.
    languages->ocr_language_checkboxes().value("ita")->setChecked(false);

    dialog.findChild<QPushButton *>("ok_button")->click();
    // A dialog that was never finished also reports Rejected, so this shows that OK did not accept
    // it.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);  // still open
    ASSERT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(snapshot(), before);

    dialog.findChild<QPushButton *>("cancel_button")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(snapshot(), before);
}

// Changes three pages and confirms once; each value must then be in the store.
TEST_F(PreferencesDialogTest, OkStoresEveryPageTogether) {
    install_ocr_data({"ita", "eng"});
    store(keys::WORKING_LANGUAGES.name(), QStringList{"it"});
    PreferencesDialog dialog;
    // Index 1 is the placeholder style, as the stored value below confirms.
    static_cast<AnonymizationPage *>(dialog.page("anonymization"))
        ->style_combo()
        ->setCurrentIndex(1);
    // Ticking "eng" appends "en" to the stored list, which gives "it", "en" in that order.
    static_cast<LanguagesPage *>(dialog.page("languages"))
        ->ocr_language_checkboxes()
        .value("eng")
        ->setChecked(true);
    auto *ner = static_cast<NerModelsPage *>(dialog.page("ner_models"));
    // Looks the variant up by its data, so the test does not depend on its position in the combo.
    ner->combos().value("it")->setCurrentIndex(ner->combos().value("it")->findData("md"));

    dialog.findChild<QPushButton *>("ok_button")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(stored(keys::ALIAS_STYLE.name()).toString(), "placeholder");
    EXPECT_EQ(stored(keys::WORKING_LANGUAGES.name()).toStringList(), (QStringList{"it", "en"}));
    EXPECT_EQ(stored(keys::MODEL_VARIANT.name("it")).toString(), "md");
}

// The PDF strategy is changed on one page and the transformer is chosen on another. Answering No
// to the transformer question must drop the PDF change too.
TEST_F(PreferencesDialogTest, ADeclinedTransformerQuestionStoresNoEarlierPage) {
    // The transformer is offered but its runtime is missing, which is what makes the save ask.
    set_checks(true, false, false);
    store(keys::WORKING_LANGUAGES.name(), QStringList{"it"});
    const QVariantMap before = snapshot();
    PreferencesDialog dialog;
    static_cast<AnonymizationPage *>(dialog.page("anonymization"))
        ->pdf_combo()
        ->setCurrentIndex(2);
    auto *ner = static_cast<NerModelsPage *>(dialog.page("ner_models"));
    ner->combos().value("it")->setCurrentIndex(ner->combos().value("it")->findData("trf"));
    // The answer has to be queued before the save, which asks while it runs.
    prompter_->buttons = {QMessageBox::No};
    dialog.on_save();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace ui::testing
