// The wizard's pages: the working languages with their sizes, the OCR choices, and the readiness
// test that decides whether the wizard runs at all.

#include "core/models/language_manager.h"
#include "setup_test_support.h"
#include "ui/setup_wizard/setup_wizard.h"
#include "ui/setup_wizard/steps/languages.h"
#include "ui/setup_wizard/steps/ocr.h"

#include <QCheckBox>
#include <QPushButton>

namespace ui::testing {
namespace {

using StepsTest = SetupTest;

// The codes of the ticked boxes, in the order of the boxes rather than the order of ticking.
QStringList checked(const LanguagesStep &step) {
    QStringList codes;
    for (const auto &[code, box] : step.language_checkboxes())
        if (box->isChecked())
            codes.append(code);
    return codes;
}

TEST_F(StepsTest, LanguageBoxesShowTheirTotalsAndInstalledState) {
    install_italian_model();
    LanguagesStep step;
    QStringList texts;
    for (const auto &entry : step.language_checkboxes())
        texts.append(entry.second->text());
    const QString todo = core::t("dialog.working_languages.status_download");
    EXPECT_EQ(texts, (QStringList{
                         "Italian (Italiano) (~263 MB) \u2014 " +
                             core::t("dialog.working_languages.status_installed"),
                         "English (~734 MB) \u2014 " + todo,
                         "German (Deutsch) (~256 MB) \u2014 " + todo,  // 256.5 to even
                         "French (Français) (~281 MB) \u2014 " + todo,
                         "Spanish (Español) (~262 MB) \u2014 " + todo}));
    EXPECT_EQ(step.language_checkboxes()[0].second->toolTip(),
              "spaCy: it_core_news_lg  /  Tesseract: ita");
    // Halves are rounded to the even neighbour: 0.5 gives 0 and 1.5 gives 2.
    EXPECT_EQ(language_box_text("X", 0.5, "s"), "X (~0 MB) \u2014 s");
    EXPECT_EQ(language_box_text("X", 1.5, "s"), "X (~2 MB) \u2014 s");
}

TEST_F(StepsTest, LanguagesStartFromTheStoredInstalledOnesAndStoreInCatalogueOrder) {
    {
        LanguagesStep first_run;
        // With no list stored, the defaults are ticked even though no model is installed.
        EXPECT_EQ(checked(first_run), core::models::default_working_languages());
    }
    install_italian_model();
    QSettings().setValue("languages/working", QStringList{"de", "it", "xx"});
    LanguagesStep step;
    EXPECT_EQ(checked(step), QStringList{"it"}) << "de is not installed, xx has no box";

    int signals_seen = 0;
    // Connected after construction, so only the changes made below are counted.
    QObject::connect(&step, &SetupStep::step_complete, [&] { ++signals_seen; });
    step.language_checkboxes()[0].second->setChecked(false);
    EXPECT_FALSE(step.is_complete());
    // With no box ticked, commit leaves the stored list as it was, including "de" and "xx", which
    // the page does not show as ticked.
    step.commit();
    EXPECT_EQ(QSettings().value("languages/working").toStringList(),
              (QStringList{"de", "it", "xx"})) << "nothing checked: nothing stored";
    step.language_checkboxes()[4].second->setChecked(true);  // es, then it
    step.language_checkboxes()[0].second->setChecked(true);
    EXPECT_TRUE(step.is_complete());
    // One signal for each toggle, also for the one that left the step incomplete. A listener
    // therefore has to ask is_complete() instead of taking the signal as a yes.
    EXPECT_EQ(signals_seen, 3);
    step.commit();
    EXPECT_EQ(QSettings().value("languages/working").toStringList(), (QStringList{"it", "es"}));
}

// A file that answers "--version" as an engine would, or keeps silent past the time allowed.
QString script(const QTemporaryDir &dir, const char *name, const QByteArray &body) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body + "\n");
    // Closed before use so that the buffered text is on disk when the script is started; the
    // owner's execute permission below lets it run as a program.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST_F(StepsTest, OcrChoicesStoreWhatTheyMeanAndALaterChoiceTakesBackTheSkip) {
    {
        OcrStep without_bundle;
        // The download button exists only if a bundle can be downloaded. The step looks at this
        // when it is built, so the bundle is set before the next one is created.
        EXPECT_EQ(without_bundle.findChild<QPushButton *>("ocr_download_btn"), nullptr);
    }
    bundle = downloadable_bundle();
    OcrStep step;
    auto *download = step.findChild<QPushButton *>("ocr_download_btn");
    ASSERT_NE(download, nullptr);
    EXPECT_FALSE(step.is_complete());

    step.findChild<QPushButton *>("ocr_skip_btn")->click();
    // The choice is stored at the click itself, without a commit().
    EXPECT_TRUE(QSettings().value("ocr/skipped").toBool());
    EXPECT_EQ(step.choice(), "skip");
    download->click();
    EXPECT_EQ(step.choice(), "download");
    EXPECT_FALSE(QSettings().contains("ocr/skipped")) << "the download would be left out";
    // Choosing the download stores no engine path, since there is no engine yet.
    EXPECT_FALSE(QSettings().contains("ocr/tesseract_cmd"));
}

TEST_F(StepsTest, AChosenEngineCountsOnlyWhenItAnswersItsVersion) {
    QTemporaryDir dir;
    const QString engine = script(dir, "tesseract", "echo 'tesseract 5.5.0'");
    const QString text_file = dir.filePath("notes.txt");
    // Creates an empty file; the temporary QFile closes it at the end of the statement.
    QFile(text_file).open(QIODevice::WriteOnly);
    OcrStep step;
    auto *manual = step.findChild<QPushButton *>("ocr_manual_btn");

    // One answer for each click: nothing chosen, a folder, a plain file.
    prompter_->paths = {{}, {dir.path()}, {text_file}};
    manual->click();  // cancelled
    manual->click();  // a folder
    manual->click();  // a file that is no engine
    EXPECT_FALSE(step.is_complete());
    EXPECT_FALSE(QSettings().contains("ocr/tesseract_cmd"));
    // The cancelled click asks only for the path. The other two ask for the path and then show a
    // message: 1 + 2 + 2 = 5. So index 2 is the message about the folder and index 4 the one about
    // the text file.
    ASSERT_EQ(prompter_->asked.size(), 5u);
    EXPECT_EQ(prompter_->asked[2].text,
              core::t("msg.tesseract_not_found", {{"path", dir.path()}}));
    EXPECT_EQ(prompter_->asked[4].title, core::t("msg.tesseract_invalid_title"));

    // Skipped first, so that accepting the engine has a stored skip to take back.
    step.findChild<QPushButton *>("ocr_skip_btn")->click();
    prompter_->paths = {{engine}};
    manual->click();
    EXPECT_EQ(step.choice(), "configured");
    EXPECT_EQ(QSettings().value("ocr/tesseract_cmd").toString(), engine);
    EXPECT_FALSE(QSettings().contains("ocr/skipped"));
}

TEST_F(StepsTest, NeedsWizardUntilLanguagesOcrAndDownloadsAreSettled) {
    EXPECT_TRUE(SetupWizard::needs_wizard()) << "no working languages";
    QSettings().setValue("languages/working", QStringList{"it"});
    install_italian_model();
    EXPECT_TRUE(SetupWizard::needs_wizard()) << "no OCR engine, OCR not skipped";
    // A skip settles the OCR part even without an engine.
    QSettings().setValue("ocr/skipped", true);
    EXPECT_FALSE(SetupWizard::needs_wizard());
    QSettings().remove("ocr/skipped");
    // An engine alone is not enough: both osd and ita, the fixture's required languages, must be
    // present as well.
    runtime_installed = true;
    EXPECT_TRUE(SetupWizard::needs_wizard()) << "OCR data missing";
    install_ocr_data("osd");
    install_ocr_data("ita");
    EXPECT_FALSE(SetupWizard::needs_wizard());
    // The check covers every working language, so adding one without its model calls the wizard up
    // again.
    QSettings().setValue("languages/working", QStringList{"it", "de"});
    EXPECT_TRUE(SetupWizard::needs_wizard()) << "German model missing";
}

}  // namespace
}  // namespace ui::testing
