// The wizard frame against downloads served from loopback: the pages it chooses, its step bar,
// Back and closing while a download runs, and the start-up's pending downloads.

#include "ui/setup_wizard/setup_wizard.h"

#include "base/errors.h"
#include "core/models/downloads_internal.h"
#include "loopback_http_server.h"
#include "setup_test_support.h"
#include "ui/setup_wizard/pending_downloads.h"
#include "ui/setup_wizard/steps/languages.h"
#include "ui/setup_wizard/steps/ner_models.h"
#include "zip_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <atomic>

namespace ui::testing {
namespace {

using test_support::HttpResponse;

// Adds a loopback server to the setup fixture, so that the real download and install code runs
// without a network. A test has to register its route and point the configuration at it before it
// builds the wizard, because a wizard that opens on the downloads page starts fetching at once.
// The base class's TearDown unsets the variable again.
class WizardTest : public SetupTest {
protected:
    // The tiny Italian pipeline as the "it_core_news_lg" wheel, served at /it.whl, and the
    // configuration pointed at it.
    void serve_italian_wheel(bool stall_half_way = false) {
        const QString wheel = dir_.filePath("it.whl");
        ASSERT_TRUE(test_support::write_zip(
            wheel, test_support::pipeline_wheel(
                       QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/pipelines/it_smlike"),
                       "it_core_news_lg", "3.7.0")));
        QFile file(wheel);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        HttpResponse response = HttpResponse::ok(file.readAll());
        if (stall_half_way) {
            // Half of the body is sent and then nothing more, which holds the download in progress
            // while a test looks at the wizard or cancels it.
            response.send_only = response.body.size() / 2;
            response.stall = true;
        }
        server_.route("/it.whl", {response});
        set_config("SPACY_IT_MODEL_URL", server_.url("/it.whl"));
    }
    QLabel *step_bar(SetupWizard &wizard) {
        return wizard.findChild<QLabel *>("wizardStepBar");
    }
    QPushButton *button(SetupWizard &wizard, const char *name) {
        return wizard.findChild<QPushButton *>(name);
    }

    QTemporaryDir dir_;
    test_support::LoopbackHttpServer server_;
};

TEST_F(WizardTest, FirstStartShowsEveryPageAndInstallsTheModelThatTheMainWindowUses) {
    serve_italian_wheel();
    SetupWizard wizard;
    // Nothing is settled yet, so all the pages appear: languages, OCR, downloads and finish.
    ASSERT_EQ(wizard.steps().size(), 4);
    const QString bar = QStringLiteral("   \u00B7   ");
    // The triangle marks the current page. A page already done gets a check mark instead, as
    // tested after the second Next.
    EXPECT_EQ(step_bar(wizard)->text(),
              "\u25B6 " + core::t("wizard.step.languages") + bar + core::t("wizard.step.ocr") +
                  bar + core::t("wizard.step.ner") + bar + core::t("wizard.step.finish"));
    EXPECT_FALSE(button(wizard, "wizard_back_btn")->isEnabled());

    auto &languages = *static_cast<LanguagesStep *>(wizard.steps()[0]);
    // Every box is set explicitly, because on a first start the default languages are already
    // ticked and would add downloads.
    for (const auto &[code, box] : languages.language_checkboxes())
        box->setChecked(code == "it");
    button(wizard, "wizard_next_btn")->click();
    EXPECT_FALSE(button(wizard, "wizard_next_btn")->isEnabled()) << "OCR not chosen yet";
    // With OCR skipped, the Italian model is the only thing left to download.
    wizard.steps()[1]->findChild<QPushButton *>("ocr_skip_btn")->click();
    button(wizard, "wizard_next_btn")->click();
    EXPECT_EQ(wizard.current_index(), 2);
    EXPECT_TRUE(step_bar(wizard)->text().startsWith("\u2713 "));

    // Showing the page starts the run, without a click. It works on another thread, so the test
    // keeps the event loop turning until the page has received the result.
    QTRY_VERIFY_WITH_TIMEOUT(wizard.steps()[2]->is_complete(), 20000);
    EXPECT_EQ(wizard.steps()[2]->findChild<QProgressBar *>("download_overall_bar")->value(), 100);
    button(wizard, "wizard_next_btn")->click();
    EXPECT_EQ(button(wizard, "wizard_next_btn")->text(), core::t("wizard.btn.finish"));
    // The same button now reads "Finish", and this click accepts the dialog.
    button(wizard, "wizard_next_btn")->click();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(QSettings().value("languages/working").toStringList(), QStringList{"it"});
    // The wizard's own choices and its download are enough to settle the readiness check for the
    // next start.
    EXPECT_FALSE(SetupWizard::needs_wizard());
    EXPECT_TRUE(prompter_->asked.empty());

    // The installed pipeline drives the real detector of the main window.
    services_ = MainWindowServices::defaults();
    // Only the session key is replaced, by a fixed one; the other services stay at their defaults.
    services_.session_key = [] { return QByteArray("cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4="); };
    MainWindow &w = window({QStringLiteral(VELMORA_FIXTURES_DIR "/core/detectors/lettera.txt")});
    w._on_anonymize();
    ASSERT_TRUE(w.current_anonymized_document().has_value());
    EXPECT_FALSE(w.current_anonymized_document()->plain_text.contains("Mario Rossi"));
    EXPECT_FALSE(w.current_anonymized_document()->plain_text.contains("mario.rossi@azienda.it"));
}

TEST_F(WizardTest, WhileTheDownloadRunsBackAndClosingWaitAndCancelEndsTheRun) {
    // Some messages below are compared as literal Italian texts, so the language is fixed.
    core::init_i18n(QStringLiteral("it"));
    serve_italian_wheel(/*stall_half_way=*/true);
    QSettings().setValue("languages/working", QStringList{"it"});
    QSettings().setValue("ocr/skipped", true);
    // With a language stored and OCR skipped, the wizard would consist of downloads and finish
    // alone. Forcing the language page puts one in front of the downloads, so that Back has
    // somewhere to go.
    SetupWizard wizard(nullptr, /*force_language_step=*/true);
    ASSERT_EQ(wizard.steps().size(), 3) << "languages, downloads, finish";
    auto &languages = *static_cast<LanguagesStep *>(wizard.steps()[0]);
    // Italian is stored but its model is not installed, so its box does not start ticked.
    languages.language_checkboxes()[0].second->setChecked(true);
    button(wizard, "wizard_next_btn")->click();
    SetupStep *downloads = wizard.steps()[1];
    // Once the request has reached the server the run is really under way, and the stalled
    // response keeps it there for the checks that follow.
    QTRY_VERIFY(server_.requests("/it.whl") == 1);
    EXPECT_TRUE(downloads->is_busy());
    EXPECT_FALSE(button(wizard, "wizard_back_btn")->isEnabled());
    EXPECT_FALSE(button(wizard, "wizard_next_btn")->isEnabled());
    downloads->activate();  // a second activation while the run goes on starts nothing
    // While the page is busy, reject() shows a notice instead of closing.
    wizard.reject();
    ASSERT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(prompter_->asked[0].title, "Download in corso");
    EXPECT_EQ(prompter_->asked[0].text,
              "Attendi il termine del download o annullalo prima di chiudere la finestra.");

    downloads->findChild<QPushButton *>("download_cancel_btn")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!downloads->is_busy(), 20000);
    // The first entry is the notice from reject(); the second is the outcome of the cancelled run,
    // which may arrive after the page stops being busy and is therefore waited for.
    QTRY_COMPARE(prompter_->asked.size(), 2u);
    EXPECT_EQ(prompter_->asked[1].text,
              core::t("msg.setup_failed_reason", {{"reason", "Download annullato dall'utente"}}));
    QTRY_VERIFY(button(wizard, "wizard_back_btn")->isEnabled());
    EXPECT_FALSE(downloads->is_complete());
    // Still a single request: the second activate() started no other run, and the cancelled one
    // was not tried again.
    EXPECT_EQ(server_.requests("/it.whl"), 1);
    EXPECT_FALSE(
        QFileInfo::exists(QDir(core::models::user_models_dir()).filePath("it_core_news_lg")));
}

TEST_F(WizardTest, ClosingAWizardWithARunningDownloadCancelsAndWaits) {
    serve_italian_wheel(/*stall_half_way=*/true);
    QSettings().setValue("languages/working", QStringList{"it"});
    // An engine in place and no language data required settle the OCR part without a skip, so only
    // the downloads and finish pages remain.
    runtime_installed = true;
    ocr_languages.clear();
    auto wizard = std::make_unique<SetupWizard>();
    ASSERT_EQ(wizard->steps().size(), 2) << "downloads first: its run starts at once";
    QTRY_VERIFY(server_.requests("/it.whl") == 1);
    // Makes sure the wizard is destroyed in the middle of a run; an idle page would prove nothing.
    ASSERT_TRUE(wizard->steps()[0]->is_busy());
    // Destroying a QThread that is still running ends the program, so the page has to cancel the
    // run and wait for its thread first. Waiting alone would not do, because the server does not
    // send the rest of the body.
    wizard.reset();  // would abort the program if the thread outlived its page
    EXPECT_TRUE(prompter_->asked.empty()) << "a run ended by closing is not reported";
}

// A model archive that holds another package only: the run fails with the reason, the page does
// not claim the model, nothing of the archive stays, and the model is still asked for.
TEST_F(WizardTest, AnArchiveWithoutTheModelIsAFailedInstall) {
    const QString wheel = dir_.filePath("other.whl");
    // A well-formed wheel whose package has another name, so that the download itself succeeds and
    // only the search for the model folder can fail.
    ASSERT_TRUE(test_support::write_zip(
        wheel, test_support::pipeline_wheel(
                   QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/pipelines/it_smlike"), "other_pkg",
                   "1.0")));
    QFile file(wheel);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    server_.route("/it.whl", {HttpResponse::ok(file.readAll())});
    set_config("SPACY_IT_MODEL_URL", server_.url("/it.whl"));
    QSettings().setValue("languages/working", QStringList{"it"});
    runtime_installed = true;
    ocr_languages.clear();

    SetupWizard wizard;
    ASSERT_EQ(wizard.steps().size(), 2) << "downloads, finish";
    SetupStep *downloads = wizard.steps()[0];
    QTRY_COMPARE_WITH_TIMEOUT(prompter_->asked.size(), 1u, 20000);
    EXPECT_EQ(prompter_->asked[0].what, "critical");
    EXPECT_EQ(prompter_->asked[0].text,
              core::t("msg.setup_failed_reason",
                      {{"reason", "Il file scaricato per 'it_core_news_lg' non contiene la "
                                  "cartella del modello it_core_news_lg: nessun modello è stato "
                                  "installato."}}));
    // The message can be recorded before the run counts as ended, so the end is waited for
    // separately.
    QTRY_VERIFY(!downloads->is_busy());
    EXPECT_FALSE(downloads->is_complete());
    EXPECT_FALSE(button(wizard, "wizard_next_btn")->isEnabled());
    // The archive did arrive, so the bars had something to show; after the failure they go back to
    // 0 and do not suggest an installed model.
    EXPECT_EQ(downloads->findChild<QProgressBar *>("download_detail_bar")->value(), 0);
    EXPECT_EQ(downloads->findChild<QProgressBar *>("download_overall_bar")->value(), 0);
    // Hidden entries are listed too, so that a leftover working folder or partial file would be
    // noticed.
    EXPECT_TRUE(QDir(core::models::user_models_dir())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
    EXPECT_TRUE(SetupWizard::needs_wizard());
}

// Offline, the downloads step is no dead end: after the failure it offers a retry and names the
// models folder and the file a model unpacked by hand must give; put there, the retry finds
// nothing left to download and the wizard can go on.
TEST_F(WizardTest, AFailedDownloadOffersARetryAndWhereToPutTheModelByHand) {
    // These settings are shared by the whole process, which is why the waits are saved here and
    // put back at the end. With the list empty, each run makes a single request: the two failed
    // runs below give a count of 2.
    auto &timing = core::models::downloads_internal::download_timing();
    const auto waits = timing.waits;
    timing.waits.clear();
    set_config("SPACY_IT_MODEL_URL", server_.url("/it.whl"));  // no route: every request fails
    QSettings().setValue("languages/working", QStringList{"it"});
    runtime_installed = true;
    ocr_languages.clear();
    SetupWizard wizard;
    // isVisible() is false for every child of a window that is not shown, so the checks on the
    // button and the hint need the wizard on screen.
    wizard.show();
    ASSERT_EQ(wizard.steps().size(), 2) << "downloads first, as on the start after a failure";
    SetupStep *downloads = wizard.steps()[0];
    // Both conditions are needed before going on: the message has been given and the run is over,
    // so that the retry button can be used.
    QTRY_VERIFY_WITH_TIMEOUT(prompter_->asked.size() == 1u && !downloads->is_busy(), 20000);
    EXPECT_EQ(prompter_->asked[0].what, "critical");
    auto *retry = downloads->findChild<QPushButton *>("download_retry_btn");
    auto *hint = downloads->findChild<QLabel *>("download_manual_hint");
    ASSERT_TRUE(retry && hint);
    EXPECT_TRUE(retry->isVisible());
    EXPECT_TRUE(retry->isEnabled());
    EXPECT_TRUE(hint->isVisible());
    const QString models = QDir::toNativeSeparators(core::models::user_models_dir());
    EXPECT_TRUE(hint->text().contains(models)) << qPrintable(hint->text());
    // The hint goes down to config.cfg, inside a versioned folder within the package folder, so
    // that the user can see whether the archive was unpacked at the right depth.
    EXPECT_TRUE(hint->text().contains(QDir::toNativeSeparators(
        models + "/it_core_news_lg/it_core_news_lg-3.7.0/config.cfg")));
    EXPECT_FALSE(button(wizard, "wizard_next_btn")->isEnabled());

    retry->click();  // still offline: it fails again, and says so again
    QTRY_VERIFY_WITH_TIMEOUT(prompter_->asked.size() == 2u && !downloads->is_busy(), 20000);
    EXPECT_TRUE(retry->isVisible());

    // Stands for the user who puts the model folder in place by hand.
    install_italian_model();
    retry->click();
    // Checked without waiting: the list is built anew on a retry, and with nothing left in it the
    // page is complete as soon as the click returns.
    EXPECT_TRUE(downloads->is_complete());
    EXPECT_TRUE(button(wizard, "wizard_next_btn")->isEnabled());
    EXPECT_FALSE(retry->isVisible());
    EXPECT_FALSE(hint->isVisible());
    // The last retry sent no request; the two counted here come from the two failed runs.
    EXPECT_EQ(server_.requests("/it.whl"), 2);
    timing.waits = waits;
}

// Tasks for the pending-downloads dialog that wait until `release` is set or the run is
// cancelled.
InstallFn waits(std::atomic<bool> &release, std::atomic<bool> &saw_cancel) {
    // Both flags are held by reference, so they must outlive the run. That holds if the dialog
    // function returns only after the run has ended.
    return [&](const core::ProgressCallback &progress, const core::CancelEvent &cancel) {
        progress(1, 4);
        while (!release) {
            if (cancel.is_set()) {
                saw_cancel = true;
                // A cancelled task ends by throwing, as a failed one does, so the caller has to
                // tell the two apart to stay silent after a close.
                throw base::RuntimeError("Download annullato dall'utente");
            }
            QThread::msleep(5);
        }
    };
}

TEST_F(WizardTest, PendingDownloadsDialogRunsTheListAndReportsTheOutcome) {
    QStringList ran;
    const auto task = [&ran](const QString &name) {
        // The name is copied into the task, because the parameter is gone by the time the task
        // runs. The list is shared by reference and read only after the dialog function has
        // returned.
        return SetupTask{name, 1.0, [&ran, name](const core::ProgressCallback &p,
                                                 const core::CancelEvent &) {
                             // A report with an unknown total must not disturb the dialog.
                             p(0, 0);
                             ran.append(name);
                         }};
    };
    EXPECT_TRUE(run_tasks_dialog({task("a"), task("b"), task("c")}));
    EXPECT_EQ(ran, (QStringList{"a", "b", "c"}));
    // An empty list counts as success.
    EXPECT_TRUE(run_tasks_dialog({}));

    ran.clear();
    const SetupTask failing{"b", 1.0, [](const core::ProgressCallback &, const core::CancelEvent &) {
                                throw base::RuntimeError("rete assente");
                            }};
    EXPECT_FALSE(run_tasks_dialog({task("a"), failing, task("c")}));
    // The failure of b ends the list, so c does not run.
    EXPECT_EQ(ran, QStringList{"a"});
    ASSERT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(prompter_->asked[0].what, "critical");
    EXPECT_EQ(prompter_->asked[0].text,
              core::t("msg.setup_failed_reason", {{"reason", "rete assente"}}));

    // Closed by the user: the run is cancelled and has ended when the function returns.
    std::atomic<bool> release{false}, saw_cancel{false};
    // The call below blocks in the dialog's own event loop, so the close has to be scheduled
    // beforehand. The release flag stays false, which leaves the cancel as the only way for the
    // task to end.
    QTimer::singleShot(200, [] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            EXPECT_EQ(dialog->windowTitle(), "Velmora \u2014 Download");
            dialog->close();
        }
    });
    EXPECT_FALSE(run_tasks_dialog({SetupTask{"slow", 1.0, waits(release, saw_cancel)}}));
    EXPECT_TRUE(saw_cancel);
    // Still only the message from the failed list above.
    EXPECT_EQ(prompter_->asked.size(), 1u) << "the cancel a close causes is not reported";
}

TEST_F(WizardTest, PendingDownloadsAskWithTheSizesAndRunOnlyOnYes) {
    core::init_i18n(QStringLiteral("it"));
    struct Size { double mb; const char *text; };
    // Below 0.1 MB the size is given in KB of 1/1024 MB: 0.05 * 1024 = 51.2 gives 51, and 0.0999 *
    // 1024 = 102.3 gives 102. From 0.1 on it has one decimal: 0.15 is stored slightly below its
    // value and gives 0.1, while 0.25 is an exact half and goes to the even 0.2.
    for (const Size &s : {Size{0.01, "10 KB"}, {0.05, "51 KB"}, {0.0999, "102 KB"}, {0.1, "0.1 MB"},
                          {0.15, "0.1 MB"}, {0.25, "0.2 MB"}, {2.6, "2.6 MB"}, {540, "540.0 MB"}})
        EXPECT_EQ(fmt_size_mb(s.mb), s.text) << s.mb;
    const InstallFn none = [](const core::ProgressCallback &, const core::CancelEvent &) {};
    // The total is 540 + 60 + 2.6 = 602.6, shown as 603 without decimals.
    EXPECT_EQ(pending_downloads_text({{"Modello linguistico it_core_news_lg", 540, none},
                                      {"Motore OCR (riconoscimento testo)", 60, none},
                                      {"OCR lingua: Italiano", 2.6, none}}),
              "Velmora deve scaricare i seguenti componenti:\n\n"
              "  \u2022 Modello linguistico it_core_news_lg  (~540.0 MB)\n"
              "  \u2022 Motore OCR (riconoscimento testo)  (~60.0 MB)\n"
              "  \u2022 OCR lingua: Italiano  (~2.6 MB)\n\n"
              "Dimensione totale: ~603 MB\n\nProcedere?");
    // 0.25 + 0.25 = 0.5 is an exact half and goes to the even 0.
    EXPECT_TRUE(pending_downloads_text({{"a", 0.25, none}, {"b", 0.25, none}})
                    .contains("Dimensione totale: ~0 MB"));

    QSettings().setValue("languages/working", QStringList{"it"});
    QSettings().setValue("ocr/skipped", true);
    install_italian_model();
    // True means the start-up may go on, which is also the answer when there is nothing to
    // download.
    EXPECT_TRUE(run_pending_downloads(nullptr));
    EXPECT_TRUE(prompter_->asked.empty()) << "nothing pending: no question";

    // Removing the models makes the Italian one pending again.
    QDir(core::models::user_models_dir()).removeRecursively();
    serve_italian_wheel();
    prompter_->buttons = {QMessageBox::No};
    EXPECT_FALSE(run_pending_downloads(nullptr));
    ASSERT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(prompter_->asked[0].title, "Velmora - Setup");
    // A No returns false before anything has been requested from the server.
    EXPECT_EQ(server_.requests("/it.whl"), 0);
    prompter_->buttons = {QMessageBox::Yes};
    // The list is worked out again on each call, so after the refusal the same model is offered
    // once more and this time fetched.
    EXPECT_TRUE(run_pending_downloads(nullptr));
    EXPECT_EQ(server_.requests("/it.whl"), 1);
    EXPECT_TRUE(
        QFileInfo::exists(QDir(core::models::user_models_dir()).filePath("it_core_news_lg")));
}

}  // namespace
}  // namespace ui::testing
