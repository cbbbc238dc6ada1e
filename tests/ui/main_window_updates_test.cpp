// The window's update check and installer download against a loopback release server: what the
// user is told and asked, the progress dialog, the signature check before the installer runs,
// and a window that goes away while a worker runs.

#include "loopback_http_server.h"
#include "ui/updater/update_checker.h"
#include "ui/updater/download_update.h"
#include "ui/updater/updater_internal.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "ui_test_support.h"

namespace ui::testing {
namespace {

using test_support::HttpResponse;
using test_support::LoopbackHttpServer;

// Builds a main window against a local HTTP server and compares the boxes it shows, the installers
// it starts and the files it leaves. SetUp feeds the program through environment variables, the
// download folder override and services_, so a test that changes one of them does so before
// window() builds the window. checked_window() waits out the check the window starts by itself,
// and wait_for() does the same for later workers. Routes, recorded prompts and started paths
// outlive a single window, so tests that loop over cases drop the window first and reset what they
// compare.
constexpr const char *RELEASE = "/api/releases/latest?variant=lg&os=linux";

// The JSON is joined by hand without escaping, so a quote, backslash or line break in an argument
// would make the reply unparsable.
HttpResponse release(const QByteArray &version, const QByteArray &notes,
                     const QByteArray &download_url) {
    return HttpResponse::ok("{\"version\": \"" + version + "\", \"notes\": \"" + notes +
                            "\", \"download_url\": \"" + download_url + "\"}");
}

class UpdatesTest : public WindowTest {
protected:
    // The base class goes first because the installer hook is then set on its services_. The hook
    // only records the path: the served installer is filler bytes and must not be executed.
    void SetUp() override {
        WindowTest::SetUp();
        qputenv("VELMORA_VERSION", "1.0.0");
        qputenv("VELMORA_UPDATE_SERVER", server_.url("").toUtf8());
        updater::internal::set_download_dir_override(downloads_.path());
        services_.run_installer = [this](const QString &path) { started_.append(path); };
    }
    // The base teardown runs while the variables and the folder override still hold the test's
    // values; only then are they removed, so that later tests in the process do not inherit them.
    void TearDown() override {
        WindowTest::TearDown();
        qunsetenv("VELMORA_VERSION");
        qunsetenv("VELMORA_UPDATE_SERVER");
        updater::internal::set_download_dir_override({});
    }
    // Runs the event loop until the worker has ended and its signals have arrived.
    static void wait_for(QThread *worker) {
        // A failing ASSERT here returns from wait_for() alone. The calling test goes on, with the
        // failure recorded.
        ASSERT_NE(worker, nullptr);
        // The limit of 8 s is shorter than the 10 s a check and the 15 s a download would wait for
        // a silent server, so a worker that merely times out fails here.
        ASSERT_TRUE(QTest::qWaitFor([worker] { return worker->isFinished(); }, 8000));
        // isFinished() can turn true while queued signals still wait for the main thread, and
        // qWaitFor() returns at once when its condition already holds. Without this extra turn of
        // the loop the boxes might not have been asked yet.
        QTest::qWait(20);
    }
    // The window after its silent start-up check has ended.
    MainWindow &checked_window() {
        MainWindow &w = window();
        wait_for(w.update_checker());
        return w;
    }
    // Routes a 20000 byte installer and, beside it, a ".sig" of 64 filler bytes. That is no real
    // signature, so acceptance depends on the verifier the test puts into services_.
    QString installer_url(const QString &name) {
        const QByteArray installer(20000, 'i');
        server_.route("/" + name, {HttpResponse::ok(installer)});
        server_.route("/" + name + ".sig", {HttpResponse::ok(QByteArray(64, 's'))});
        return server_.url("/" + name);
    }

    LoopbackHttpServer server_;
    QTemporaryDir downloads_;
    // Paths passed to run_installer, in order; an empty list means that nothing was started.
    QStringList started_;
};

TEST_F(UpdatesTest, WhatTheChecksShow) {
    // The expected texts are Italian literals, so the language is set before the window is built.
    core::init_i18n(QStringLiteral("it"));
    struct Case {
        const char *name;
        bool manual;
        HttpResponse reply;
        std::vector<std::pair<QString, QString>> asked;  // (kind, title)
        QString text;                                    // of the one box, when there is one
        // The default lets a case leave the version out; the development build alone overrides it.
        const char *version = "1.0.0";                   // VELMORA_VERSION; empty: unset
    };
    // The offer compares "v1.2" with "1.0.0" and keeps the leading v in its text. A 500 reply
    // counts as no update: silent shows nothing, manual says the program is current. That differs
    // from a server that cannot be reached, which gives a warning.
    const std::vector<Case> cases{
        {"silent, offer with notes", false, release("v1.2", "Più veloce", "http://h/s.exe"),
         {{"question", "Aggiornamento disponibile"}},
         "E' disponibile la versione v1.2 di Velmora!\n\nNovità:\nPiù veloce\n\n"
         "Vuoi scaricare e installare l'aggiornamento ora?"},
        {"manual, offer without notes", true, release("2.0.0", "", "http://h/s.exe"),
         {{"question", "Aggiornamento disponibile"}},
         "E' disponibile la versione 2.0.0 di Velmora!\n\n"
         "Vuoi scaricare e installare l'aggiornamento ora?"},
        {"silent, same version", false, release("1.0.0", "", "http://h/s.exe"), {}, {}},
        {"manual, same version", true, release("1.0.0", "", "http://h/s.exe"),
         {{"information", "Aggiornamenti"}},
         "Stai già utilizzando l'ultima versione disponibile (1.0.0)."},
        {"manual, server error", true, HttpResponse::with(500, "Internal Server Error", "x"),
         {{"information", "Aggiornamenti"}},
         "Stai già utilizzando l'ultima versione disponibile (1.0.0)."},
        {"silent, server error", false, HttpResponse::with(500, "Internal Server Error", "x"), {},
         {}},
        // Without a version of its own the program cannot compare: never an offer.
        {"manual, development build", true, release("9.9", "", "http://h/s.exe"),
         {{"information", "Aggiornamenti"}},
         "Stai già utilizzando l'ultima versione disponibile (dev).", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The old window goes before the prompts are cleared and the version changes, so nothing
        // from the previous case can add to this one's record.
        window_.reset();
        prompter_->asked.clear();
        qputenv("VELMORA_VERSION", c.version);
        // The start-up check meets a 404, which shows nothing; a manual check gets the case.
        server_.route(RELEASE, c.manual ? QList<HttpResponse>{HttpResponse::with(404, "Not Found", ""),
                                                              c.reply}
                                        : QList<HttpResponse>{c.reply});
        // The replies have to be routed by now, since building the window sends the first request.
        MainWindow &w = checked_window();
        if (c.manual) {
            // Shows that the start-up check asked nothing, so the boxes counted below come from
            // the manual check.
            ASSERT_TRUE(prompter_->asked.empty());
            w._check_for_updates(true);
            wait_for(w.update_checker());
        }
        // Fatal on a mismatch, because the loop indexes both lists by the expected size.
        ASSERT_EQ(prompter_->asked.size(), c.asked.size());
        for (std::size_t i = 0; i < c.asked.size(); ++i) {
            EXPECT_EQ(prompter_->asked[i].what, c.asked[i].first);
            EXPECT_EQ(prompter_->asked[i].title, c.asked[i].second);
            EXPECT_EQ(prompter_->asked[i].text, c.text);
        }
        EXPECT_EQ(w.downloader(), nullptr);  // nobody answered Yes
    }
}

TEST_F(UpdatesTest, AnUnreachableServerIsReportedOnlyOnAManualCheck) {
    core::init_i18n(QStringLiteral("it"));
    // Replaces the address from SetUp before the window exists. Nothing is expected to listen on
    // port 1 of the loopback address, so the connection is refused quickly instead of running into
    // a time limit.
    qputenv("VELMORA_UPDATE_SERVER", "http://127.0.0.1:1");
    MainWindow &w = checked_window();
    EXPECT_TRUE(prompter_->asked.empty());
    w._check_for_updates(true);
    wait_for(w.update_checker());
    ASSERT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(prompter_->asked[0].what, "warning");
    EXPECT_EQ(prompter_->asked[0].title, "Errore aggiornamenti");
    // Only the start is compared, as the network error's own wording follows it.
    EXPECT_TRUE(prompter_->asked[0].text.startsWith(
        "Impossibile contattare il server degli aggiornamenti:\n"));
}

TEST_F(UpdatesTest, TheVariantOfTheStoredNerLanguageIsSent) {
    struct Case {
        const char *name;
        QString override_language;
        QString stored_variant;  // of "it"
        QString sent;
    };
    // With no override the request carries "lg", the value in RELEASE. With "it" the stored "sm"
    // is sent, and "xx" falls back to "light".
    const std::vector<Case> cases{
        {"automatic detection", "", "", "lg"},
        {"stored variant", "it", "sm", "sm"},
        {"language outside the catalogue", "xx", "", "light"},
    };
    detector_->loaded = {"it", "xx"};  // so that the window keeps the stored choice
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window_.reset();
        QSettings settings;
        settings.setValue("anonymizer/ner_language_override", c.override_language);
        // The empty case removes the key, so that the "sm" of the second case does not reach the
        // third.
        if (c.stored_variant.isEmpty())
            settings.remove("models/it/variant");
        else
            settings.setValue("models/it/variant", c.stored_variant);
        settings.sync();
        const QString target = "/api/releases/latest?variant=" + c.sent + "&os=linux";
        server_.route(target, {HttpResponse::with(404, "Not Found", "")});
        checked_window();
        // Each case has a target of its own, so the count starts at zero and 1 means a single
        // request with exactly this variant.
        EXPECT_EQ(server_.requests(target), 1);
        EXPECT_EQ(window().update_checker()->variant(), c.sent);
    }
}

TEST_F(UpdatesTest, ACheckWhileOneRunsIsDroppedAndClosingTheWindowStopsIt) {
    HttpResponse stalled = release("2.0", "", "http://h/s.exe");
    stalled.send_only = 0;  // headers, then silence
    stalled.stall = true;
    server_.route(RELEASE, {stalled});
    // checked_window() would not do here: it waits for the check to end, and this one stalls.
    MainWindow &w = window();
    updater::UpdateCheckerThread *running = w.update_checker();
    // Waits until the request has arrived, so that the second check and the closing both meet a
    // worker that is busy on the network.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.requests(RELEASE) == 1; }, 5000));
    w._check_for_updates(true);
    // The same pointer shows that the running worker was not replaced.
    EXPECT_EQ(w.update_checker(), running);
    EXPECT_TRUE(running->isRunning());

    QElapsedTimer clock;
    clock.start();
    window_.reset();  // the check would wait 10 s for its answer
    EXPECT_LT(clock.elapsed(), 3000);
    // Gives a late signal from the stopped worker the chance to arrive before the prompts are
    // checked.
    QTest::qWait(50);
    EXPECT_TRUE(prompter_->asked.empty());
    EXPECT_EQ(server_.requests(RELEASE), 1);
}

TEST_F(UpdatesTest, TheDownloadedInstallerRunsOnlyAfterYesAndAValidSignature) {
    core::init_i18n(QStringLiteral("it"));
    struct Case {
        const char *name;
        QMessageBox::StandardButton answer;
        // True swaps in a verifier that returns an empty optional, which counts as accepted; false
        // keeps the program's default one.
        bool signature_verifies;
        bool started;
        bool refused;
    };
    const std::vector<Case> cases{
        {"no", QMessageBox::No, true, false, false},
        {"yes, unsigned", QMessageBox::Yes, false, false, true},
        {"yes, verified", QMessageBox::Yes, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window_.reset();
        prompter_->asked.clear();
        started_.clear();
        // The program's own verification, with no key built in, refuses every installer.
        services_.verify_installer = c.signature_verifies
                                         ? [](const QString &) { return std::optional<QString>(); }
                                         : MainWindowServices::defaults().verify_installer;
        const QString url = installer_url("velmora-2.0.exe");
        server_.route(RELEASE, {release("2.0", "", url.toUtf8())});
        // Answers are used in order: Yes to the offer, then the case's answer to the question
        // after the download.
        prompter_->buttons = {QMessageBox::Yes, c.answer};
        MainWindow &w = checked_window();
        // The download starts while checked_window() still runs the event loop, so the worker must
        // exist on return.
        ASSERT_NE(w.downloader(), nullptr);
        QProgressDialog *dialog = w.download_progress();
        EXPECT_EQ(dialog->windowTitle(), "Aggiornamento");
        EXPECT_EQ(dialog->labelText(), "Scaricamento aggiornamento in corso...");
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        wait_for(w.downloader());
        EXPECT_EQ(dialog->maximum(), 20000);  // bytes counted, from the announced size
        EXPECT_FALSE(dialog->isVisible());

        // The folder lasts for the whole loop. The second and third runs therefore download to a
        // name that is already taken and must still end at this path.
        const QString installer = QDir(downloads_.path()).filePath("velmora-2.0.exe");
        ASSERT_GE(prompter_->asked.size(), 2u);
        EXPECT_EQ(prompter_->asked[1].title, "Download completato");
        EXPECT_EQ(prompter_->asked[1].text, "Il download è completato. Il programma verrà chiuso "
                                            "per completare l'installazione. Procedere?");
        EXPECT_EQ(started_, c.started ? QStringList{installer} : QStringList{});
        // The offer and the completion question make 2; a refusal adds the error box as the third.
        EXPECT_EQ(prompter_->asked.size(), c.refused ? 3u : 2u);
        if (c.refused) {
            EXPECT_EQ(prompter_->asked[2].what, "critical");
            EXPECT_TRUE(prompter_->asked[2].text.contains("firma non valida") ||
                        prompter_->asked[2].text.contains("chiave pubblica"))
                << qPrintable(prompter_->asked[2].text);
        }
        EXPECT_TRUE(QFileInfo::exists(installer));  // kept in every case
    }
}

TEST_F(UpdatesTest, AServerWithoutSizeShowsABusyBarAndAFailedDownloadIsReported) {
    core::init_i18n(QStringLiteral("it"));
    HttpResponse unsized = HttpResponse::ok(QByteArray(10000, 'i'));
    // Without an announced size the maximum stays 0, which a Qt progress bar shows as busy rather
    // than as a percentage.
    unsized.announce_length = false;
    server_.route("/busy.exe", {unsized});
    server_.route(RELEASE, {release("2.0", "", server_.url("/busy.exe").toUtf8())});
    prompter_->buttons = {QMessageBox::Yes, QMessageBox::No};
    MainWindow &w = checked_window();
    wait_for(w.downloader());
    EXPECT_EQ(w.download_progress()->maximum(), 0);
    ASSERT_EQ(prompter_->asked.size(), 2u);
    EXPECT_EQ(prompter_->asked[1].title, "Download completato");

    // Starts a download directly, without check or offer. The path has no route and gets a 404;
    // the prompts are not cleared, so its error is the third entry.
    w._start_update_download(server_.url("/missing.exe"));
    wait_for(w.downloader());
    ASSERT_EQ(prompter_->asked.size(), 3u);
    EXPECT_EQ(prompter_->asked[2].what, "critical");
    EXPECT_EQ(prompter_->asked[2].title, "Errore Download");
    EXPECT_TRUE(prompter_->asked[2].text.startsWith(
        "Impossibile scaricare l'aggiornamento:\n404 Client Error"))
        << qPrintable(prompter_->asked[2].text);
    EXPECT_FALSE(w.download_progress()->isVisible());
}

TEST_F(UpdatesTest, ACancelledDownloadSaysNothingAndClosingTheWindowStopsARunningOne) {
    core::init_i18n(QStringLiteral("it"));
    HttpResponse stalled = HttpResponse::ok(QByteArray(50000, 'i'));
    // 10000 of 50000 bytes arrive and then nothing, which moves the progress above 0 while the
    // download can never complete.
    stalled.send_only = 10000;
    stalled.stall = true;
    server_.route("/slow.exe", {stalled});
    MainWindow &w = checked_window();

    w._start_update_download(server_.url("/slow.exe"));
    // Cancelling has to hit a transfer in progress, hence the wait for the first counted bytes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.download_progress()->value() > 0; }, 5000));
    auto *cancel = w.download_progress()->findChild<QPushButton *>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Annulla");
    cancel->click();
    wait_for(w.downloader());
    EXPECT_TRUE(prompter_->asked.empty());
    EXPECT_FALSE(w.download_progress()->isVisible());

    w._start_update_download(server_.url("/slow.exe"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.download_progress()->value() > 0; }, 5000));
    QElapsedTimer clock;
    clock.start();
    window_.reset();  // the download would wait 15 s for more data
    // Well below the 15 s limit, so a window that just waits for its worker to time out fails.
    EXPECT_LT(clock.elapsed(), 3000);
    QTest::qWait(50);
    EXPECT_TRUE(prompter_->asked.empty());
}

}  // namespace
}  // namespace ui::testing
