// The load and save of each preferences page, and what the NER models page shows and asks.

#include "core/models/language_manager.h"
#include "ui/preferences/pages/anonymization.h"
#include "ui/preferences/pages/appearance.h"
#include "ui/preferences/pages/languages.h"
#include "ui/preferences/pages/ner_models.h"
#include "ui/theme/theme_manager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>

#include "preferences_test_support.h"

namespace ui::testing {
namespace {

using AnonymizationPageTest = PreferencesTest;

// Each case loads the page, saves it without an edit and commits. The store must then hold what
// the combos showed, so defaults and fallbacks are written out as real values.
TEST_F(AnonymizationPageTest, LoadsStoredValuesAndStagesEveryKey) {
    struct Case {
        const char *name;
        // An invalid QVariant means the key is not stored at all, which is how the defaults case
        // is told from a stored value.
        QVariant style, strategy;
        QString shown_style, shown_strategy;
    };
    // In the last case neither value is known: "bold" is no style, and the strategy is spelled
    // "char-scrambler" with a hyphen, so the style's spelling with an underscore does not match.
    // Both combos fall back to their defaults.
    const Case cases[] = {
        {"defaults", {}, {}, "plausible", "auto"},
        {"stored", "char_scrambler", "char-scrambler", "char_scrambler", "char-scrambler"},
        {"unknown", "bold", "char_scrambler", "plausible", "auto"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The commit of the previous case wrote every key of the page, so the store is emptied
        // before the next one.
        QSettings().clear();
        store(keys::WORKING_LANGUAGES.name(), QStringList{"it"});
        if (c.style.isValid())
            store(keys::ALIAS_STYLE.name(), c.style);
        if (c.strategy.isValid())
            store(keys::PDF_SAVE_STRATEGY.name(), c.strategy);
        store(keys::ENTITY_ENABLED.name("EMAIL_ADDRESS"), false);
        store(keys::ENTITY_ENABLED.name("US_SSN"), false);  // not listed for Italian

        AnonymizationPage page;
        EXPECT_EQ(page.style_combo()->currentData().toString(), c.shown_style);
        EXPECT_EQ(page.pdf_combo()->currentData().toString(), c.shown_strategy);
        EXPECT_EQ(page.entity_types().first(), "PERSON");
        EXPECT_FALSE(page.entity_checkboxes().value("EMAIL_ADDRESS")->isChecked());
        EXPECT_TRUE(page.entity_checkboxes().value("PERSON")->isChecked());
        EXPECT_FALSE(page.entity_checkboxes().contains("US_SSN"));

        PreferencesStage stage;
        EXPECT_TRUE(page.save(stage));
        stage.commit();
        EXPECT_EQ(stored(keys::ALIAS_STYLE.name()).toString(), c.shown_style);
        EXPECT_EQ(stored(keys::PDF_SAVE_STRATEGY.name()).toString(), c.shown_strategy);
        // Each listed type gets its key, also those such as "PERSON" that had none and were never
        // touched.
        for (const QString &type : page.entity_types())
            EXPECT_TRUE(QSettings().contains(keys::ENTITY_ENABLED.name(type))) << type.toStdString();
        EXPECT_FALSE(stored(keys::ENTITY_ENABLED.name("EMAIL_ADDRESS")).toBool());
        EXPECT_FALSE(stored(keys::ENTITY_ENABLED.name("US_SSN")).toBool());
    }
}

using LanguagesPageTest = PreferencesTest;

// The boxes come from the installed data and their ticks from the working languages, so "en" ticks
// "eng" although the two codes differ.
TEST_F(LanguagesPageTest, BoxesFollowTheInstalledOcrData) {
    install_ocr_data({"osd", "ita", "eng", "spa"});
    store(keys::WORKING_LANGUAGES.name(), QStringList{"en"});
    LanguagesPage page;
    const auto &boxes = page.ocr_language_checkboxes();
    // The keys are in alphabetical order, not in the order of installation.
    EXPECT_EQ(boxes.keys(), (QStringList{"eng", "ita", "spa"}));  // never a box for "osd"
    EXPECT_EQ(boxes.value("ita")->text(), "Italiano (ita)");
    EXPECT_EQ(boxes.value("ita")->toolTip(), "ita");
    EXPECT_TRUE(boxes.value("eng")->isChecked());
    EXPECT_FALSE(boxes.value("ita")->isChecked());
}

// The new list starts from the stored one: a language stays if its box is ticked or if it has no
// box, and ticked languages not yet in it are appended. In the first case the second "de" and the
// unknown "xx" go, "de" stays for want of a box and "it" stays because "ita" is ticked.
TEST_F(LanguagesPageTest, WorkingLanguageRule) {
    install_ocr_data({"ita", "eng", "fra"});
    struct Case {
        const char *name;
        QStringList stored;
        QStringList checked;  // OCR codes whose box ends checked
        QStringList expected;
    };
    // In "checked appends", "it" keeps its place and "fra" adds "fr" after it. In the last case
    // every box is unticked, yet "de" stays because no box could have removed it.
    const Case cases[] = {
        // de has no OCR data, so no box, and stays; repeats and unknown codes go.
        {"kept", {"de", "it", "de", "xx"}, {"ita"}, {"de", "it"}},
        {"unchecked drops one", {"en", "it"}, {"eng"}, {"en"}},
        {"checked appends", {"it"}, {"ita", "fra"}, {"it", "fr"}},
        {"no box at all", {"de"}, {}, {"de"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Stored before the page is built, since the page loads its boxes from it. The key is
        // overwritten in each case, so no clearing is needed.
        store(keys::WORKING_LANGUAGES.name(), c.stored);
        LanguagesPage page;
        // Sets every box, ticked or not, so the result depends on the case and not on the ticks
        // the page loaded.
        for (auto it = page.ocr_language_checkboxes().cbegin();
             it != page.ocr_language_checkboxes().cend(); ++it)
            it.value()->setChecked(c.checked.contains(it.key()));
        EXPECT_EQ(page.compute_new_working_languages(), c.expected);
    }
}

// Unticking the only box leaves no working language, so save warns once and returns false.
TEST_F(LanguagesPageTest, RefusesWithoutAWorkingLanguageAndStagesNothing) {
    install_ocr_data({"ita"});
    store(keys::WORKING_LANGUAGES.name(), QStringList{"it"});
    LanguagesPage page;
    page.ocr_language_checkboxes().value("ita")->setChecked(false);
    PreferencesStage stage;
    EXPECT_FALSE(page.save(stage));
    ASSERT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(prompter_->asked[0].what, "warning");
    EXPECT_EQ(prompter_->asked[0].text, core::t("msg.keep_one_language"));
    // An invalid value means the stage holds nothing for the key, so a commit could not write an
    // empty list.
    EXPECT_FALSE(stage.value(keys::WORKING_LANGUAGES.name()).isValid());
}

// Covers the fallbacks on loading, the trimming on saving and the restart notice, which must
// appear after the commit and only when the interface language changes.
TEST_F(LanguagesPageTest, LoadsAndSavesTheFiveKeys) {
    store(keys::WORKING_LANGUAGES.name(), QStringList{"it", "en"});
    store(keys::UI_LANGUAGE.name(), "xx");  // no catalogue: the first item is shown
    store(keys::NER_LANGUAGE_OVERRIDE.name(), "de");  // not a working language
    LanguagesPage page;
    EXPECT_EQ(page.ui_language_combo()->currentIndex(), 0);
    // Read from the combo, so the test does not depend on which catalogue comes first.
    const QString first_ui_language = page.ui_language_combo()->itemData(0).toString();
    // One item with empty data plus "it" and "en". The stored override "de" matches none of them,
    // so the empty item is selected.
    EXPECT_EQ(page.ner_language_combo()->count(), 3);
    EXPECT_EQ(page.ner_language_combo()->currentData().toString(), "");

    page.tesseract_cmd_edit()->setText("  /opt/tess/tesseract ");
    // A field with only blanks is stored as an empty string, as checked after the commit.
    page.tessdata_edit()->setText("   ");
    page.ner_language_combo()->setCurrentIndex(page.ner_language_combo()->findData("en"));
    PreferencesStage stage;
    ASSERT_TRUE(page.save(stage));
    EXPECT_TRUE(prompter_->asked.empty());  // the notice waits for the values to be written
    stage.commit();
    EXPECT_EQ(stored(keys::OCR_TESSERACT_CMD.name()).toString(), "/opt/tess/tesseract");
    EXPECT_EQ(stored(keys::OCR_TESSDATA_DIR.name()).toString(), "");
    EXPECT_EQ(stored(keys::NER_LANGUAGE_OVERRIDE.name()).toString(), "en");
    // The user did not touch this combo, but saving replaces the unknown "xx" with the item shown.
    // That counts as a change and brings up the notice below.
    EXPECT_EQ(stored(keys::UI_LANGUAGE.name()).toString(), first_ui_language);
    EXPECT_EQ(core::models::get_working_languages(), (QStringList{"it", "en"}));
    ASSERT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(prompter_->asked[0].title, core::t("msg.restart_required"));

    // Unchanged interface language: no notice.
    LanguagesPage again;
    // The new page loads the language just stored and saves the same one, so the count of
    // questions stays at 1.
    PreferencesStage second;
    ASSERT_TRUE(again.save(second));
    second.commit();
    EXPECT_EQ(prompter_->asked.size(), 1u);
}

using NerModelsPageTest = PreferencesTest;

// "xx" has no models and so gets no combo. The transformer adds a fourth variant to the three
// others.
TEST_F(NerModelsPageTest, OffersTheTransformerOnlyWhenAvailable) {
    store(keys::WORKING_LANGUAGES.name(), QStringList{"en", "it", "xx"});
    for (const bool available : {false, true}) {
        // Set before the page is built, because the page fills its combos from these checks.
        set_checks(available, false, false);
        NerModelsPage page;
        EXPECT_EQ(page.combos().keys(), (QStringList{"en", "it"}));
        EXPECT_EQ(page.combos().value("it")->count(), available ? 4 : 3);
        // No stored variant: the large one, with its description.
        EXPECT_EQ(page.combos().value("it")->currentData().toString(), "lg");
        EXPECT_FALSE(page.descriptions().value("it")->text().isEmpty());
    }
}

// Checks the text for the large model, then for the transformer without and with its runtime. Only
// the large model must be free of the GPU warning.
TEST_F(NerModelsPageTest, DescriptionsShowStarsSizeAndWarnings) {
    core::init_i18n(QStringLiteral("it"));
    const QString large = NerModelsPage::describe("it", "lg");
    EXPECT_TRUE(large.contains(QStringLiteral("<b>Accuracy:</b> ★★★☆ | <b>Speed:</b> ★★☆☆")));
    // The variants are ordered sm, md, lg, so index 2 is the large one. Its size is read from the
    // table and not written into the test.
    const core::models::ModelVariant lg = core::models::get_model_variants_for_language("it").at(2);
    EXPECT_TRUE(large.endsWith(QStringLiteral(" | <b>Size:</b> %1 MB").arg(lg.size_mb)));
    EXPECT_FALSE(large.contains("GPU"));

    // The second argument says whether the runtime is present. While it is missing, the text adds
    // the extra download to the GPU warning.
    set_checks(true, false, false);
    const QString missing = NerModelsPage::describe("it", "trf");
    EXPECT_TRUE(missing.contains(QStringLiteral("<b>Size:</b> 700 MB | <b>⚠️ Molto lento su CPU, "
                                                "consigliata GPU</b>")));
    EXPECT_TRUE(missing.contains("richiede il download di ~2.5 GB di dipendenze"));
    // With the runtime present the download notice goes, but the GPU advice stays.
    set_checks(true, true, false);
    const QString present = NerModelsPage::describe("it", "trf");
    EXPECT_TRUE(present.contains("consigliata GPU"));
    EXPECT_FALSE(present.contains("Download aggiuntivo"));
}

// Runs each combination of runtime, GPU and answer through a save. A missing runtime brings a
// warning, a missing GPU an information box, and having both asks nothing.
TEST_F(NerModelsPageTest, TransformerQuestions) {
    store(keys::WORKING_LANGUAGES.name(), QStringList{"it", "en"});
    struct Case {
        const char *name;
        bool runtime, cuda;
        QMessageBox::StandardButton answer;
        QString asked;  // "" when nothing is asked
        bool saved;
    };
    // In the first case both runtime and GPU are missing, yet only the runtime warning is
    // expected: that question comes first and stands in for the other.
    const Case cases[] = {
        {"runtime missing, declined", false, false, QMessageBox::No, "warning", false},
        {"runtime missing, accepted", false, true, QMessageBox::Yes, "warning", true},
        {"no GPU, declined", true, false, QMessageBox::No, "information", false},
        {"no GPU, accepted", true, false, QMessageBox::Yes, "information", true},
        {"GPU", true, true, QMessageBox::Yes, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set_checks(true, c.runtime, c.cuda);
        // The prompter serves all cases, so the record is emptied for the count below to cover one
        // save. The queued answers are replaced too, since the GPU case never uses its own.
        prompter_->asked.clear();
        prompter_->buttons = {c.answer};
        NerModelsPage page;
        // Chooses the transformer for both languages, so a question asked per language would show
        // up as two.
        for (QComboBox *combo : page.combos())
            combo->setCurrentIndex(combo->findData("trf"));
        PreferencesStage stage;
        EXPECT_EQ(page.save(stage), c.saved);
        // Two transformer languages still ask once.
        EXPECT_EQ(prompter_->asked.size(), c.asked.isEmpty() ? 0u : 1u);
        if (!c.asked.isEmpty())
            EXPECT_EQ(prompter_->asked[0].what, c.asked);
        // An empty string means nothing is staged for the language. One No refuses the whole page,
        // so neither language may be staged.
        EXPECT_EQ(stage.variant("it"), c.saved ? "trf" : "");
        EXPECT_EQ(stage.variant("en"), c.saved ? "trf" : "");
    }
}

// A stored "trf" that the page cannot offer must survive a save in which the user changed nothing,
// and give way once the user picks another variant.
TEST_F(NerModelsPageTest, AHiddenStoredTransformerIsLeftAlone) {
    store(keys::WORKING_LANGUAGES.name(), QStringList{"it", "en"});
    store(keys::MODEL_VARIANT.name("it"), "trf");
    store(keys::MODEL_VARIANT.name("en"), "md");
    NerModelsPage page;  // transformer not offered
    // With no "trf" item the combo rests on its first one, "sm". The empty description marks that
    // this is not the stored choice.
    EXPECT_EQ(page.combos().value("it")->currentData().toString(), "sm");
    EXPECT_TRUE(page.descriptions().value("it")->text().isEmpty());
    PreferencesStage stage;
    ASSERT_TRUE(page.save(stage));
    // Staging the "sm" on show would overwrite "trf" at the commit, so the page leaves "it" out.
    // "en" shows its stored value and is staged as usual.
    EXPECT_EQ(stage.variant("it"), "");
    EXPECT_EQ(stage.variant("en"), "md");
    stage.commit();
    EXPECT_EQ(stored(keys::MODEL_VARIANT.name("it")).toString(), "trf");

    // A choice the user made is stored.
    page.combos().value("it")->setCurrentIndex(1);
    // The same page is used again: moving the combo to index 1, "md", is what turns its value into
    // a choice to store.
    PreferencesStage chosen;
    ASSERT_TRUE(page.save(chosen));
    chosen.commit();
    EXPECT_EQ(stored(keys::MODEL_VARIANT.name("it")).toString(), "md");
}

using AppearancePageTest = PreferencesTest;

// This page does not wait for a save: a click on a radio button changes the theme, the style sheet
// and the stored key at once.
TEST_F(AppearancePageTest, AppliesTheThemeAtOnceAndEmitsOnce) {
    theme::ThemeManager &manager = theme::ThemeManager::instance();
    // The manager is one instance for the whole process, so the test sets its own starting theme
    // and must not rely on what ran before.
    manager.set_user_pref("dark");
    AppearancePage page;
    EXPECT_TRUE(page.dark_radio()->isChecked());
    const QString dark_sheet = qApp->styleSheet();

    // Attached after the theme is set and the page built, so it counts only what the clicks emit.
    QSignalSpy changed(&manager, &theme::ThemeManager::theme_changed);
    page.light_radio()->click();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "light");
    EXPECT_EQ(stored(keys::APPEARANCE_THEME.name()).toString(), "light");
    EXPECT_NE(qApp->styleSheet(), dark_sheet);

    page.light_radio()->click();  // already checked: nothing new
    EXPECT_EQ(changed.count(), 1);
    // Puts the shared manager back on "auto", so the light theme does not carry over into later
    // tests.
    manager.set_user_pref("auto");
}

}  // namespace
}  // namespace ui::testing
