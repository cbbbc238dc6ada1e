// What the window does around the preferences dialog: after OK the wizard when one is needed,
// the obsolete-model question, the rebuilt detector, the stored NER language and the status, in
// that order; after Cancel none of it. Then the whole road with tiny trained pipelines: what the
// pages chose is what the next anonymization uses.

#include "config/settings_keys.h"
#include "core/models/language_manager.h"
#include "ui/components/status_footer.h"
#include "ui/preferences/dialog.h"
#include "ui/preferences/pages/anonymization.h"
#include "ui/preferences/pages/languages.h"
#include "ui/preferences/pages/ner_models.h"
#include "ui/setup_wizard/download_runner_internal.h"
#include "ui/setup_wizard/setup_wizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include "fixture_files.h"
#include "ui_test_support.h"

namespace ui::testing {
namespace {

namespace keys = config::settings_keys;
using core::detection::PresidioDetector;

// A word detector that reports when the window sets its NER language.
class OverrideRecordingDetector : public WordDetector {
public:
    void set_override_language(const std::optional<QString> &code) override {
        WordDetector::set_override_language(code);
        if (on_override)
            on_override(code.value_or(QString()));
    }
    std::function<void(const QString &)> on_override;
};

void select_data(QComboBox *combo, const QString &data) {
    const int index = combo->findData(data);
    ASSERT_GE(index, 0) << data.toStdString();
    combo->setCurrentIndex(index);
}

// The settings and the installation every case starts from: the window and the OCR data are
// the test's own, so the machine's OCR engine and data decide nothing.
class PreferencesWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        QSettings().setValue(keys::OCR_TESSDATA_DIR.name(), tessdata_.path());
    }
    void TearDown() override {
        download_runner_internal::ocr_installation() =
            download_runner_internal::OcrInstallation::defaults();
        WindowTest::TearDown();
    }

    static QString model_dir(const QString &name) {
        return QDir(core::models::user_models_dir()).filePath(name);
    }
    // A folder the models store counts as the installed package `name`.
    static void install_model_stub(const QString &name) {
        ASSERT_TRUE(QDir().mkpath(model_dir(name)));
        QFile config(model_dir(name) + QStringLiteral("/config.cfg"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    }
    void install_ocr_data(const QString &code) {
        QFile file(tessdata_.filePath(code + QStringLiteral(".traineddata")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Runs the Tools entry; `on_preferences` changes the pages and presses a button, every other
    // dialog (the wizard) is cancelled. Each dialog is noted when it opens.
    void run_preferences(MainWindow &w, std::function<void(PreferencesDialog &)> on_preferences) {
        prompter_->on_dialog = [this, on_preferences](QDialog &dialog) {
            note(dialog_name(dialog));
            if (auto *preferences = qobject_cast<PreferencesDialog *>(&dialog))
                on_preferences(*preferences);
            else
                dialog.reject();
        };
        w._on_preferences();
    }
    virtual void note(const QString &what) { events_.append(what); }
    static QString dialog_name(const QDialog &dialog) {
        if (qobject_cast<const PreferencesDialog *>(&dialog))
            return QStringLiteral("preferences");
        return qobject_cast<const SetupWizard *>(&dialog) ? QStringLiteral("wizard")
                                                          : dialog.windowTitle();
    }
    static QPushButton *button(PreferencesDialog &dialog, const char *name) {
        return dialog.findChild<QPushButton *>(QString::fromLatin1(name));
    }

    QTemporaryDir tessdata_;
    QStringList events_;
};

// Working languages Italian and English; Italian on "md" with "lg" still installed, so "lg" is
// obsolete; no OCR engine and OCR not skipped, so the wizard is needed for its OCR page (which
// starts nothing when built).
class PreferencesStepsTest : public PreferencesWindowTest {
protected:
    void SetUp() override {
        PreferencesWindowTest::SetUp();
        QSettings().setValue(keys::WORKING_LANGUAGES.name(), QStringList{"it", "en"});
        core::models::set_selected_variant("it", "md");
        install_model_stub("it_core_news_lg");
        install_model_stub("it_core_news_md");
        download_runner_internal::ocr_installation().runtime_installed = [] { return false; };
        ASSERT_TRUE(SetupWizard::needs_wizard());

        reloaded_ = std::make_shared<OverrideRecordingDetector>();
        reloaded_->loaded = {"it", "en"};
        reloaded_->on_override = [this](const QString &code) { note("override " + code); };
        services_.reload_detector = [this]() -> std::shared_ptr<core::detection::EntityDetector> {
            note("reload");
            return reloaded_;
        };
        prompter_->on_message = [this] { note(prompter_->asked.back().title); };
    }

    // What happened, with the footer's NER text at that moment.
    void note(const QString &what) override {
        events_.append(what + " | " + child<components::StatusFooter>("status_footer")->ner_text());
    }
    // The NER language "en" chosen on the languages page; `button_name` closes the dialog.
    void choose_english_and_press(const char *button_name) {
        run_preferences(window(), [button_name](PreferencesDialog &dialog) {
            select_data(
                static_cast<LanguagesPage *>(dialog.page("languages"))->ner_language_combo(), "en");
            button(dialog, button_name)->click();
        });
    }

    std::shared_ptr<OverrideRecordingDetector> reloaded_;
};

TEST_F(PreferencesStepsTest, OkRunsWizardCleanUpReloadOverrideAndStatusInThisOrder) {
    core::init_i18n(QStringLiteral("it"));
    MainWindow &w = window();
    auto *footer = child<components::StatusFooter>("status_footer");
    ASSERT_EQ(footer->ner_text(), "NER IT · md");
    prompter_->buttons = {QMessageBox::Yes};  // remove the obsolete model

    choose_english_and_press("ok_button");

    // The override is set on the rebuilt detector (the old one knows no English), and the
    // footer changes only at the end.
    QStringList expected{"preferences",        "wizard", "Velmora - Pulizia Modelli",
                         "Pulizia completata", "reload", "override en"};
    for (QString &event : expected) event += " | NER IT · md";
    EXPECT_EQ(events_, expected);
    EXPECT_EQ(footer->ner_text(), "NER EN · lg");
    EXPECT_EQ(w.anonymizer()->detector(), reloaded_);
    EXPECT_EQ(reloaded_->get_override_language(), "en");
    auto *selector = child<QComboBox>("ner_language_combo");
    EXPECT_EQ(selector->count(), 3);  // automatic, Italian, English
    EXPECT_EQ(selector->currentData().toString(), "en");

    const QString lg_mb =
        QString::number(core::models::get_model_variants_for_language("it")[2].size_mb);
    ASSERT_EQ(prompter_->asked.size(), 4u);
    EXPECT_EQ(prompter_->asked[2].text,
              "Download completato.\n\nVuoi rimuovere i seguenti vecchi modelli per liberare "
              "circa " +
                  lg_mb + " MB di spazio su disco?\n\n  • it_core_news_lg (~" + lg_mb + " MB)");
    EXPECT_EQ(prompter_->asked[3].text, "1 vecchi modelli rimossi con successo.");
    EXPECT_FALSE(QFileInfo::exists(model_dir("it_core_news_lg")));
    EXPECT_TRUE(QFileInfo::exists(model_dir("it_core_news_md")));
}

TEST_F(PreferencesStepsTest, CancelRunsNothingAfterTheDialog) {
    MainWindow &w = window();
    choose_english_and_press("cancel_button");

    EXPECT_EQ(events_, QStringList{"preferences | NER IT · md"});
    EXPECT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(w.anonymizer()->detector(), detector_);
    EXPECT_FALSE(detector_->get_override_language().has_value());
    EXPECT_EQ(child<QComboBox>("ner_language_combo")->count(), 2);
    EXPECT_EQ(child<components::StatusFooter>("status_footer")->ner_text(), "NER IT · md");
    EXPECT_TRUE(QFileInfo::exists(model_dir("it_core_news_lg")));
}

TEST_F(PreferencesStepsTest, CleanUpListsEveryObsoleteModelAndNoKeepsThem) {
    core::init_i18n(QStringLiteral("it"));
    install_model_stub("it_core_news_sm");
    MainWindow &w = window();
    const QList<core::models::ModelVariant> variants =
        core::models::get_model_variants_for_language("it");
    const int sm_mb = variants[0].size_mb;
    const int lg_mb = variants[2].size_mb;
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        prompter_->asked.clear();
        prompter_->buttons = {answer};
        w._check_and_cleanup_obsolete_models();
        ASSERT_FALSE(prompter_->asked.empty());
        EXPECT_EQ(prompter_->asked[0].text,
                  QStringLiteral("Download completato.\n\nVuoi rimuovere i seguenti vecchi modelli "
                                 "per liberare circa %1 MB di spazio su disco?\n\n"
                                 "  • it_core_news_sm (~%2 MB)\n  • it_core_news_lg (~%3 MB)")
                      .arg(sm_mb + lg_mb)
                      .arg(sm_mb)
                      .arg(lg_mb));
        const bool removed = answer == QMessageBox::Yes;
        EXPECT_EQ(prompter_->asked.size(), removed ? 2u : 1u);
        EXPECT_NE(QFileInfo::exists(model_dir("it_core_news_sm")), removed);
        EXPECT_NE(QFileInfo::exists(model_dir("it_core_news_lg")), removed);
    }
    EXPECT_EQ(prompter_->asked.back().text, "2 vecchi modelli rimossi con successo.");
    EXPECT_TRUE(QFileInfo::exists(model_dir("it_core_news_md")));

    prompter_->asked.clear();
    w._check_and_cleanup_obsolete_models();  // nothing obsolete left
    EXPECT_TRUE(prompter_->asked.empty());
}

// The real detector over tiny trained pipelines: Italian "lg" and "md" and English "lg"
// installed, Italian alone working. Records which pipeline folders the detector loads.
class PreferencesEndToEndTest : public PreferencesWindowTest {
protected:
    void SetUp() override {
        PreferencesWindowTest::SetUp();
        QSettings settings;
        settings.setValue(keys::WORKING_LANGUAGES.name(), QStringList{"it"});
        settings.setValue(keys::OCR_SKIPPED.name(), true);
        install_ocr_data("ita");
        install_ocr_data("eng");
        for (const auto &[fixture, name] :
             {std::pair{"it_smlike", "it_core_news_lg"}, std::pair{"it_mdlike", "it_core_news_md"},
              std::pair{"en_smlike", "en_core_web_lg"}}) {
            ASSERT_TRUE(test_support::copy_tree(
                QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/pipelines/") + fixture, model_dir(name)));
        }
        auto &detector_services = PresidioDetector::default_services();
        detector_services.load_pipeline =
            [this, load = detector_services.load_pipeline](const QString &path) {
                loaded_.append(QFileInfo(path).fileName());
                return load(path);
            };
        services_ = MainWindowServices::defaults();
        services_.session_key = [] {
            return QByteArray("cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=");
        };
    }
    void TearDown() override {
        PresidioDetector::default_services() = core::detection::DetectorServices::defaults();
        PreferencesWindowTest::TearDown();
    }

    QString anonymize(MainWindow &w, const QString &text) {
        child<QTextEdit>("input_edit")->setPlainText(text);
        w._on_anonymize();
        return child<QTextEdit>("anon_output")->toPlainText();
    }

    QStringList loaded_;
};

TEST_F(PreferencesEndToEndTest, AfterOkTheNextAnonymizationUsesTheChosenLanguagesModelAndStyle) {
    core::init_i18n(QStringLiteral("it"));
    MainWindow &w = window();
    ASSERT_EQ(loaded_, QStringList{"it_core_news_lg"});
    loaded_.clear();

    prompter_->buttons = {QMessageBox::No};  // keep the Italian "lg" model
    run_preferences(w, [](PreferencesDialog &dialog) {
        select_data(static_cast<AnonymizationPage *>(dialog.page("anonymization"))->style_combo(),
                    "placeholder");
        static_cast<LanguagesPage *>(dialog.page("languages"))
            ->ocr_language_checkboxes()
            .value("eng")
            ->setChecked(true);
        select_data(static_cast<NerModelsPage *>(dialog.page("ner_models"))->combos().value("it"),
                    "md");
        button(dialog, "ok_button")->click();
    });

    // Everything chosen is installed: no wizard; the Italian "lg" model is offered for removal.
    EXPECT_EQ(events_, QStringList{"preferences"});
    ASSERT_EQ(prompter_->asked.size(), 2u);
    EXPECT_EQ(prompter_->asked[1].title, "Velmora - Pulizia Modelli");
    EXPECT_EQ(QSettings().value(keys::WORKING_LANGUAGES.name()).toStringList(),
              (QStringList{"it", "en"}));
    EXPECT_EQ(loaded_, (QStringList{"it_core_news_md", "en_core_web_lg"}));
    EXPECT_EQ(w.anonymizer()->detector(), PresidioDetector::instance());

    // The new language is offered at once and its pipeline finds the name.
    select_data(child<QComboBox>("ner_language_combo"), "en");
    const QString text = QStringLiteral("John Smith was born in New York on March 12, 1985.");
    QString output = anonymize(w, text);
    EXPECT_FALSE(output.contains("John Smith")) << output.toStdString();
    // The open session keeps the style it was started with ...
    EXPECT_FALSE(output.contains("[PERSONA_")) << output.toStdString();

    // ... and the next one takes the chosen style.
    prompter_->buttons = {QMessageBox::Discard};  // the mappings of the first session
    w._on_new_session();
    output = anonymize(w, text);
    EXPECT_TRUE(output.startsWith("[PERSONA_")) << output.toStdString();
    EXPECT_TRUE(output.contains(" was born in [LUOGO_1] on ")) << output.toStdString();
    EXPECT_EQ(PresidioDetector::instance()->get_override_language(), "en");
    EXPECT_EQ(loaded_, (QStringList{"it_core_news_md", "en_core_web_lg"}));  // nothing reloaded
}

}  // namespace
}  // namespace ui::testing
