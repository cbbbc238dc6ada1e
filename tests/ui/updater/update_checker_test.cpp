/*
 * Drives the update check from version parsing up to the signals of UpdateCheckerThread. The
 * fixture points VELMORA_UPDATE_SERVER at a loopback server, a test sets the route for the reply,
 * and check() runs one thread to its end and returns the signals it emitted. Most cases run twice,
 * since a silent check keeps failures to the log while a manual one also reports them. The server
 * answers from the test's own event loop, so the test must keep that loop running while a request
 * is open.
 */
#include "ui/updater/update_checker.h"

#include "base/errors.h"
#include "core/i18n.h"
#include "expect_error.h"
#include "log_capture.h"
#include "loopback_server.h"
#include "ui/updater/update_settings.h"
#include "ui/updater/updater_internal.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace ui::updater;
using test_support::LoopbackServer;
using test_support::Route;

namespace {

TEST(ParseVersion, ReadsIntegersBetweenDotsAfterStrippingVs) {
    struct Case {
        const char *text;
        QList<qint64> parts;
    };
    // Leading and trailing v or V are stripped, spaces and a plus sign around a number are
    // accepted, and an underscore between digits is dropped, so "1_0.3" gives 10 and 3.
    for (const Case &c : {Case{"1.4.2", {1, 4, 2}}, Case{"v1.2", {1, 2}}, Case{"vv1.2", {1, 2}},
                          Case{"1.2v", {1, 2}}, Case{"V2.0", {2, 0}}, Case{" 1 .+2", {1, 2}},
                          Case{"1_0.3", {10, 3}}})
        EXPECT_EQ(parse_version(c.text), c.parts) << c.text;
    // A v is stripped at the ends of the whole text only, so "1.2.v3" fails on its last part; an
    // empty part, as in "1..2", fails too.
    for (const char *bad : {"1.3.0-beta", "dev", "1..2", "", "3-rc1", "1.2.v3", "1.2 3"})
        EXPECT_THROW(parse_version(bad), base::ValueError) << bad;
    // The error quotes the part that failed, not the whole text: "1.3.0-beta" splits into 1, 3 and
    // 0-beta.
    const QString message =
        test_support::error_message<base::ValueError>([] { parse_version("1.3.0-beta"); });
    EXPECT_TRUE(message.contains("'0-beta'")) << qPrintable(message);
}

class UpdateCheckerTest : public ::testing::Test {
protected:
    // The messages are checked in the Italian interface.
    void SetUp() override {
        // Set before a test creates its thread, because the address is looked up from the
        // environment when it is needed.
        qputenv("VELMORA_UPDATE_SERVER", server_.base_url().toUtf8());
        core::init_i18n(QStringLiteral("it"));
    }
    // The environment, the language and the timeout override belong to the whole process, so each
    // is put back for the tests that follow.
    void TearDown() override {
        qunsetenv("VELMORA_UPDATE_SERVER");
        core::init_i18n(QStringLiteral("en"));
        internal::set_timeout_override(std::nullopt);
    }
    void release(const QByteArray &json, int status = 200) {
        server_.route("/api/releases/latest", Route{status, "OK", json});
    }
    struct Outcome {
        QList<QVariantList> available, up_to_date, errors;
    };
    Outcome check(const QString &current, bool manual) {
        // Declared before the spies, so they are destroyed first and the thread object outlives
        // them.
        UpdateCheckerThread thread(current, "lg", manual);
        QSignalSpy available(&thread, &UpdateCheckerThread::update_available);
        QSignalSpy up_to_date(&thread, &UpdateCheckerThread::up_to_date);
        QSignalSpy errors(&thread, &UpdateCheckerThread::error_occurred);
        QSignalSpy finished(&thread, &QThread::finished);
        thread.start();
        // A blocking QThread::wait() would stop the loopback server from answering, as it lives on
        // this thread; the spy's wait runs the event loop instead.
        EXPECT_TRUE(finished.wait(5000));
        QCoreApplication::processEvents();  // queued signals
        // The list part of each spy is copied out, so the results stay valid after the spies are
        // gone.
        return {available, up_to_date, errors};
    }
    LoopbackServer server_;
    test_support::LogCapture log_{"ui.updater"};
};

TEST_F(UpdateCheckerTest, ANewerReleaseIsAnnouncedAsReceived) {
    release(R"({"version": "v1.10.0", "download_url": "https://x.example/setup.exe",
                "notes": "Fixes", "extra": 1})");
    // 1.10.0 is newer than 1.9.3 only when the parts are compared as numbers, 10 against 9;
    // compared as text the order would be reversed.
    Outcome silent = check("1.9.3", false);
    ASSERT_EQ(silent.available.size(), 1);
    // The version keeps its leading v here: the prefix is dropped for the comparison, not in the
    // signal.
    EXPECT_EQ(silent.available[0],
              QVariantList({"v1.10.0", "Fixes", "https://x.example/setup.exe"}));
    ASSERT_EQ(server_.requests().size(), 1);
    // The variant comes from the second constructor argument, and the expected os value ties this
    // test to Linux.
    EXPECT_EQ(server_.requests()[0], "/api/releases/latest?variant=lg&os=linux");

    release(R"({"version": "1.2.0", "download_url": "u"})");
    // With equal leading parts the longer version wins, so 1.2.0 counts as newer than 1.2. The
    // missing notes must arrive as an empty string.
    Outcome no_notes = check("1.2", true);
    ASSERT_EQ(no_notes.available.size(), 1);
    EXPECT_EQ(no_notes.available[0].at(1).toString(), "");
    EXPECT_TRUE(no_notes.up_to_date.isEmpty());
}

// Each case must end as up to date for a manual check and in silence otherwise. That includes
// error statuses such as 404 and 500, and a reply whose version is null or whose address is empty.
TEST_F(UpdateCheckerTest, RepliesWithoutAnUpdate) {
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        const char *current;
        // Set where the current version itself cannot be parsed. "dev" needs a reply that carries
        // a version to get that far, so with a 404 nothing is logged.
        bool logs_parse_error;
    };
    const QList<Case> cases{
        {"older", 200, R"({"version": "1.2", "download_url": "u"})", "1.2.0", false},
        {"equal with V", 200, R"({"version": "V2.0", "download_url": "u"})", "2.0", false},
        {"empty address", 200, R"({"version": "9.0", "download_url": ""})", "1.0", false},
        {"null version", 200, R"({"version": null, "download_url": "u"})", "1.0", false},
        {"dev", 200, R"({"version": "9.0", "download_url": "u"})", "dev", true},
        {"204", 204, "", "1.0", false},
        {"dev and 404", 404, "", "dev", false},
        {"500", 500, "oops", "1.0", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        release(c.body, c.status);
        log_.clear();
        Outcome silent = check(c.current, false);
        EXPECT_TRUE(silent.available.isEmpty() && silent.up_to_date.isEmpty() &&
                    silent.errors.isEmpty());
        Outcome manual = check(c.current, true);
        ASSERT_EQ(manual.up_to_date.size(), 1);
        // The signal carries the running version as it was passed in, even when it cannot be
        // parsed.
        EXPECT_EQ(manual.up_to_date[0].at(0).toString(), c.current);
        EXPECT_TRUE(manual.available.isEmpty() && manual.errors.isEmpty());
        const QStringList lines = log_.lines();
        // The log is cleared once per case, before the silent check, so a parse error appears
        // twice: once from each check.
        EXPECT_EQ(lines.size(), c.logs_parse_error ? 2 : 0) << qPrintable(lines.join('\n'));
        for (const QString &line : lines)
            EXPECT_TRUE(line.startsWith("ERROR Errore parsing versione: ")) << qPrintable(line);
    }
}

TEST_F(UpdateCheckerTest, RequestFailures) {
    release("this is not json");
    Outcome silent = check("1.0", false);
    EXPECT_TRUE(silent.errors.isEmpty() && silent.up_to_date.isEmpty());
    Outcome manual = check("1.0", true);
    ASSERT_EQ(manual.errors.size(), 1);
    EXPECT_TRUE(manual.errors[0].at(0).toString().startsWith(
        "Impossibile contattare il server degli aggiornamenti:\n"));
    // One line from the silent check and one from the manual one; the silent failure is still
    // logged although no signal reports it.
    ASSERT_EQ(log_.lines().size(), 2);
    EXPECT_TRUE(log_.lines()[0].startsWith("ERROR Errore controllo aggiornamenti: "));

    // An endless reply is cut off, not held in memory.
    release(QByteArray(3 * 1024 * 1024, ' '));
    // The 3 MiB of blanks must be refused for their size; a complaint about invalid JSON would not
    // contain the expected words.
    Outcome huge = check("1.0", true);
    ASSERT_EQ(huge.errors.size(), 1);
    EXPECT_TRUE(huge.errors[0].at(0).toString().contains("troppo grande"));

    // A closed port: one log line, nothing shown by a silent check.
    QTcpServer closed;
    // Listening briefly makes the system pick a free port; once closed, a connection to it is
    // refused at once instead of timing out.
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    qputenv("VELMORA_UPDATE_SERVER", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
    log_.clear();
    Outcome refused = check("1.0", false);
    EXPECT_TRUE(refused.errors.isEmpty() && refused.up_to_date.isEmpty());
    EXPECT_EQ(log_.lines().size(), 1);
}

// Unlike the null version above, a version that is present but cannot be read is an error, as is a
// redirect from HTTP to a file address. Neither may pass for being up to date.
TEST_F(UpdateCheckerTest, UnreadableAnswersAreErrorsNotUpToDate) {
    struct Case {
        const char *name;
        Route route;
        const char *reason;
    };
    const QList<Case> cases{
        {"beta", Route{200, "OK", R"({"version": "1.3.0-beta", "download_url": "u"})"},
         "versione non leggibile"},
        {"number version", Route{200, "OK", R"({"version": 9, "download_url": "u"})"},
         "versione non leggibile"},
        {"redirect to file", Route{302, "Found", "", {{"Location", "file:///etc/passwd"}}},
         "reindirizzamento non seguito"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server_.route("/api/releases/latest", c.route);
        log_.clear();
        Outcome silent = check("1.2", false);
        EXPECT_TRUE(silent.available.isEmpty() && silent.up_to_date.isEmpty() &&
                    silent.errors.isEmpty());
        Outcome manual = check("1.2", true);
        EXPECT_TRUE(manual.up_to_date.isEmpty() && manual.available.isEmpty());
        ASSERT_EQ(manual.errors.size(), 1);
        const QString message = manual.errors[0].at(0).toString();
        EXPECT_TRUE(message.startsWith("Impossibile contattare il server degli aggiornamenti:\n"))
            << qPrintable(message);
        EXPECT_TRUE(message.contains(c.reason)) << qPrintable(message);
        // Both checks log the failure, though only the manual one emits it.
        ASSERT_EQ(log_.lines().size(), 2);
        EXPECT_TRUE(log_.lines()[0].startsWith("ERROR Errore controllo aggiornamenti: "));
    }
}

TEST_F(UpdateCheckerTest, ATrickledAnswerEndsAtTheDeadline) {
    internal::set_timeout_override(300);  // every wait 0.3 s, the whole answer 0.9 s
    Route trickle{200, "OK", R"({"version": "9.0", "download_url": "u", "notes": "long"})"};
    // The 56 bytes of the body would take about 5.6 s at this pace. Each gap of 100 ms stays below
    // the 300 ms wait, so only the limit on the whole answer can end the check.
    trickle.trickle_ms = 100;
    server_.route("/api/releases/latest", trickle);
    QElapsedTimer clock;
    clock.start();
    Outcome manual = check("1.0", true);
    // Well above the 0.9 s deadline to allow for a slow machine, yet below the time the full body
    // needs.
    EXPECT_LT(clock.elapsed(), 3000);
    ASSERT_EQ(manual.errors.size(), 1);
    EXPECT_TRUE(manual.errors[0].at(0).toString().contains("non completa entro"))
        << qPrintable(manual.errors[0].at(0).toString());
}

TEST_F(UpdateCheckerTest, ASilentServerTimesOut) {
    // Shortens the wait so the stalled request fails within the 5 s that check() allows.
    internal::set_timeout_override(300);
    server_.route("/api/releases/latest", Route{.stall = true});
    Outcome manual = check("1.0", true);
    ASSERT_EQ(manual.errors.size(), 1);
    EXPECT_TRUE(manual.errors[0].at(0).toString().startsWith(
        "Impossibile contattare il server degli aggiornamenti:\nnessuna risposta"))
        << qPrintable(manual.errors[0].at(0).toString());
}

TEST_F(UpdateCheckerTest, WithoutServerNoCheckRunsAndTheManualCheckSaysSo) {
    qputenv("VELMORA_UPDATE_SERVER", "");
    // Read again on each call, which is why the later change of the variable takes effect inside
    // the same test.
    EXPECT_EQ(UPDATE_API_URL(), "");
    EXPECT_TRUE(check("1.0", false).errors.isEmpty());
    Outcome manual = check("1.0", true);
    ASSERT_EQ(manual.errors.size(), 1);
    EXPECT_TRUE(manual.errors[0].at(0).toString().contains("nessun server"));
    // Proves that both checks stopped before sending anything.
    EXPECT_TRUE(server_.requests().isEmpty());
    qputenv("VELMORA_UPDATE_SERVER", "https://updates.example/");
    // The trailing slash of the server address must not be doubled in the result.
    EXPECT_EQ(UPDATE_API_URL(), "https://updates.example/api/releases/latest");
}

TEST_F(UpdateCheckerTest, DestroyingTheOwnerStopsARunningCheck) {
    server_.route("/api/releases/latest", Route{.stall = true});
    QElapsedTimer clock;
    clock.start();
    {
        auto thread = std::make_unique<UpdateCheckerThread>("1.0", "lg", true);
        QSignalSpy errors(thread.get(), &UpdateCheckerThread::error_occurred);
        thread->start();
        // Gives the thread time to start and send its request, so the destructor meets a check
        // that is waiting for a reply. qWait keeps the event loop running for the server.
        QTest::qWait(200);
        thread.reset();
        // Even a manual check must not report an error when it is stopped by its owner's
        // destruction.
        EXPECT_TRUE(errors.isEmpty());
    }
    // Includes the 200 ms above; the destructor has to interrupt the wait, not sit it out.
    EXPECT_LT(clock.elapsed(), 3000);
}

}  // namespace
