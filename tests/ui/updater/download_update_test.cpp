/*
 * Checks the update download from the HTTP request to the files on disk, against a small server on
 * the loopback address. Each test registers routes, runs a DownloadUpdateThread through download()
 * and compares the signals it sent with the files in a temporary folder. The server lives on the
 * test's own thread and answers only while that thread runs its event loop, which the spies'
 * wait() calls provide. The folder and timeout overrides are reset after each test, since they are
 * set through free functions and would otherwise outlast the fixture.
 */
#include "log_capture.h"
#include "loopback_server.h"
#include "ui/updater/download_update.h"
#include "ui/updater/updater_internal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace ui::updater;
using test_support::LoopbackServer;
using test_support::Route;

namespace {

QByteArray body_of(qsizetype size) {
    QByteArray bytes(size, '\0');
    // The pattern repeats every 251 bytes (0, 7, 14, ... 245, 1, ...), which does not divide the
    // 8192-byte pieces. The second piece starts with 116 rather than 0, so swapped, lost or
    // repeated pieces show up in a comparison.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    return bytes;
}

TEST(InstallerFileName, TakenFromTheAddressOnlyWhenItEndsInExe) {
    struct Case {
        const char *url, *name;
    };
    // The match is case-sensitive and looks at the end of the whole address, so "SETUP.EXE" and a
    // query after ".exe" both get the fallback name. So do names with a backslash or a colon,
    // which have a meaning in Windows paths.
    for (const Case &c : {Case{"https://x/dl/setup-1.4.2.exe", "setup-1.4.2.exe"},
                          Case{"https://x/SETUP.EXE", "velmora_update.exe"},
                          Case{"https://x/download", "velmora_update.exe"},
                          Case{"https://x/setup.exe?x=1", "velmora_update.exe"},
                          Case{"https://x/a\\b.exe", "velmora_update.exe"},
                          Case{"https://x/c:d.exe", "velmora_update.exe"}})
        EXPECT_EQ(internal::installer_file_name(c.url), c.name) << c.url;
}

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override { internal::set_download_dir_override(folder_.path()); }
    void TearDown() override {
        internal::set_download_dir_override({});
        internal::set_timeout_override(std::nullopt);
    }
    QString url(const QString &path) const { return server_.base_url() + path; }
    QString target(const QString &name) const { return QDir(folder_.path()).filePath(name); }

    struct Outcome {
        QList<QVariantList> progress, complete, errors;
    };
    // Runs a download; `during` runs once the thread has started, on the test's thread.
    Outcome download(const QString &address, const std::function<void(DownloadUpdateThread &,
                                                                       QSignalSpy &)> &during = {}) {
        DownloadUpdateThread thread(address);
        // The spies are connected before the thread starts, so that no early signal is missed.
        QSignalSpy progress(&thread, &DownloadUpdateThread::progress);
        QSignalSpy complete(&thread, &DownloadUpdateThread::download_complete);
        QSignalSpy errors(&thread, &DownloadUpdateThread::error_occurred);
        QSignalSpy finished(&thread, &QThread::finished);
        // Set by a test that has to act on the thread before it runs, when `during` would come too
        // late.
        if (before_start_)
            before_start_(thread);
        thread.start();
        if (during)
            during(thread, progress);
        // Besides limiting the test to five seconds, this wait runs the event loop that lets the
        // server accept and answer.
        EXPECT_TRUE(finished.wait(5000));
        QCoreApplication::processEvents();
        // Copies the recorded calls, because the thread and its spies are destroyed on return.
        return {progress, complete, errors};
    }

    QTemporaryDir folder_;
    LoopbackServer server_;
    std::function<void(DownloadUpdateThread &)> before_start_;
    test_support::LogCapture log_{"ui.updater"};
};

TEST_F(DownloadTest, WritesTheBodyInPiecesWithProgressAndFetchesTheSignature) {
    const QByteArray body = body_of(20000);
    server_.route("/dl/setup-1.4.2.exe", Route{200, "OK", body});
    // The signature is requested at the installer's address with ".sig" added and saved beside it
    // under the same rule.
    server_.route("/dl/setup-1.4.2.exe.sig", Route{200, "OK", QByteArray(64, 's')});
    const Outcome out = download(url("/dl/setup-1.4.2.exe"));
    ASSERT_EQ(out.errors.size(), 0);
    ASSERT_EQ(out.complete.size(), 1);
    EXPECT_EQ(out.complete[0].at(0).toString(), target("setup-1.4.2.exe"));
    QList<qint64> written;
    for (const QVariantList &p : out.progress) {
        written << p.at(0).toLongLong();
        EXPECT_EQ(p.at(1).toLongLong(), 20000);
    }
    // Progress carries the running total, not the piece size: two full pieces of 8192 and a rest
    // of 3616.
    EXPECT_EQ(written, QList<qint64>({8192, 16384, 20000}));
    QFile file(target("setup-1.4.2.exe"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), body);
    QFile signature(target("setup-1.4.2.exe.sig"));
    ASSERT_TRUE(signature.open(QIODevice::ReadOnly));
    EXPECT_EQ(signature.readAll(), QByteArray(64, 's'));
    // The folder is the user's alone.
    EXPECT_EQ(QFileInfo(folder_.path()).permissions() & 0x0077, QFileDevice::Permissions());
}

TEST_F(DownloadTest, TenMegabytesStreamThroughInWholePieces) {
    const QByteArray body = body_of(10 * 1024 * 1024);
    server_.route("/large.exe", Route{.body = body});
    QElapsedTimer clock;
    clock.start();
    const Outcome out = download(url("/large.exe"));
    ASSERT_EQ(out.complete.size(), 1);
    // 10 * 1024 * 1024 / 8192 = 1280, so each piece must be full even though the network delivers
    // data in blocks of other sizes.
    EXPECT_EQ(out.progress.size(), 1280);
    EXPECT_EQ(out.progress.last().at(0).toLongLong(), body.size());
    QFile file(target("large.exe"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
    EXPECT_TRUE(file.readAll() == body);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(DownloadTest, BodiesWithoutLengthAreReadToTheirEnd) {
    const QByteArray body = body_of(20 * 1024 * 1024);
    // Without a length the end has to come from elsewhere: here from the closed connection, in the
    // next route from the zero-sized chunk.
    server_.route("/closed.exe", Route{.body = body, .send_length = false});
    server_.route("/chunked.exe", Route{.body = body, .chunked = true});
    for (const char *name : {"closed.exe", "chunked.exe"}) {
        const Outcome out = download(url(QStringLiteral("/") + name));
        EXPECT_EQ(out.errors.size(), 0) << name;
        ASSERT_EQ(out.complete.size(), 1) << name;
        EXPECT_EQ(out.progress.last().at(0).toLongLong(), body.size()) << name;
        QFile file(target(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_TRUE(file.readAll() == body) << name;
    }
}

TEST_F(DownloadTest, WithoutLengthTheTotalIsZeroAndAMissingSignatureIsNoDownloadError) {
    // The address does not end in ".exe", so the file gets the fallback name. No signature route
    // exists, and the server answers that request with 404.
    server_.route("/download", Route{.body = body_of(9000), .send_length = false});
    // A signature left from an earlier download must not end up beside a new installer it does not
    // belong to.
    QFile stale(target("velmora_update.exe.sig"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    const Outcome out = download(url("/download"));
    ASSERT_EQ(out.complete.size(), 1);
    ASSERT_FALSE(out.progress.isEmpty());
    for (const QVariantList &p : out.progress)
        EXPECT_EQ(p.at(1).toLongLong(), 0);
    EXPECT_EQ(out.progress.last().at(0).toLongLong(), 9000);
    EXPECT_EQ(QFileInfo(target("velmora_update.exe")).size(), 9000);
    EXPECT_FALSE(QFileInfo::exists(target("velmora_update.exe.sig")));  // the old one is gone
}

TEST_F(DownloadTest, FailuresBeforeTheBodyLeaveTheFilesAlone) {
    // An installer from before must survive a 404, which means the target may be opened for
    // writing only after the status has been checked.
    QFile existing(target("setup.exe"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    server_.route("/setup.exe", Route{404, "Not Found", "missing"});
    Outcome missing = download(url("/setup.exe"));
    ASSERT_EQ(missing.errors.size(), 1);
    const QString message = missing.errors[0].at(0).toString();
    EXPECT_TRUE(message.contains("404") && message.contains("Not Found") &&
                message.contains(url("/setup.exe")))
        << qPrintable(message);
    EXPECT_TRUE(missing.complete.isEmpty());
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "old");
    // Counted before the second download starts, so the single line belongs to the 404 and repeats
    // the text of the signal.
    ASSERT_EQ(log_.lines().size(), 1);
    EXPECT_EQ(log_.lines()[0], "ERROR Errore download aggiornamento: " + message);

    // The malformed length is sent as a custom header, with send_length off so that the server
    // does not add a valid one next to it.
    server_.route("/bad.exe", Route{.body = "x", .headers = {{"Content-Length", "abc"}},
                                    .send_length = false});
    Outcome bad_length = download(url("/bad.exe"));
    EXPECT_EQ(bad_length.errors.size(), 1);
    EXPECT_TRUE(bad_length.complete.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target("bad.exe")));
}

TEST_F(DownloadTest, AnEmptyBodyGivesAnEmptyFileWithoutProgress) {
    // The length is known to be 0. Completion is still signalled, but progress is not, as there is
    // no piece to report.
    server_.route("/empty.exe", Route{.body = ""});
    const Outcome out = download(url("/empty.exe"));
    EXPECT_TRUE(out.progress.isEmpty());
    ASSERT_EQ(out.complete.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(target("empty.exe")));
    EXPECT_EQ(QFileInfo(target("empty.exe")).size(), 0);
}

TEST_F(DownloadTest, ACancelDuringTheTransferEndsWithoutSignal) {
    // The pause after 20000 bytes guarantees at least one full piece and keeps the transfer
    // unfinished until the test has cancelled it.
    server_.route("/big.exe", Route{.body = body_of(100000), .pause_after = 20000});
    const Outcome out = download(url("/big.exe"), [this](DownloadUpdateThread &thread,
                                                         QSignalSpy &progress) {
        ASSERT_TRUE(progress.wait(5000));
        thread.cancel();
        thread.cancel();  // again: nothing changes
        // Sends the remaining bytes, so the download has data to wake up for and the cancel is
        // tested against a transfer that could have completed.
        server_.resume();
    });
    EXPECT_TRUE(out.complete.isEmpty());
    EXPECT_TRUE(out.errors.isEmpty());
    // What was written before the cancel stays on disk: at least one piece, but not the whole
    // body.
    const qint64 size = QFileInfo(target("big.exe")).size();
    EXPECT_GE(size, 8192);
    EXPECT_LT(size, 100000);
    EXPECT_TRUE(log_.lines().isEmpty());
}

TEST_F(DownloadTest, ACancelBeforeTheFirstPieceLeavesAnEmptyFile) {
    server_.route("/early.exe", Route{.body = body_of(30000)});
    // A cancel given before start() must still hold once the thread runs. The file is created, but
    // no piece is written to it.
    before_start_ = [](DownloadUpdateThread &thread) { thread.cancel(); };
    const Outcome out = download(url("/early.exe"));
    EXPECT_TRUE(out.progress.isEmpty() && out.complete.isEmpty() && out.errors.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(target("early.exe")));
    EXPECT_EQ(QFileInfo(target("early.exe")).size(), 0);
}

TEST_F(DownloadTest, AStalledTransferTimesOut) {
    internal::set_timeout_override(300);
    // 10000 bytes are enough for one piece to be written; then the server stays silent, since
    // resume() is never called. Unlike after a cancel, the partial file has to be gone.
    server_.route("/stall.exe", Route{.body = body_of(50000), .pause_after = 10000});
    const Outcome out = download(url("/stall.exe"));
    ASSERT_EQ(out.errors.size(), 1);
    EXPECT_TRUE(out.errors[0].at(0).toString().startsWith("nessuna risposta"))
        << qPrintable(out.errors[0].at(0).toString());
    EXPECT_FALSE(QFileInfo::exists(target("stall.exe")));  // no partial installer stays
}

TEST_F(DownloadTest, DestroyingTheOwnerStopsARunningDownload) {
    server_.route("/slow.exe", Route{.stall = true});
    QElapsedTimer clock;
    clock.start();
    auto thread = std::make_unique<DownloadUpdateThread>(url("/slow.exe"));
    QSignalSpy errors(thread.get(), &DownloadUpdateThread::error_occurred);
    thread->start();
    // Runs the event loop so the request reaches the server and the thread is waiting for a reply
    // when it is destroyed.
    QTest::qWait(200);
    // The destructor has to end the thread by itself; the limit below includes the 200 ms already
    // spent.
    thread.reset();
    EXPECT_LT(clock.elapsed(), 3000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(errors.isEmpty());
}

}  // namespace
