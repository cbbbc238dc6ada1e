/*
 * Drives the HTTP downloader and the SHA-256 check against a loopback server whose routes answer
 * normally, fail, stall or lie about their length. A test registers responses, runs a download
 * into a temporary folder, then checks the error message, the destination file, the ".tmp" file
 * beside it and the recorded progress. The fixture replaces the shared download timing before a
 * test and puts it back afterwards, so retry waits are recorded instead of slept. A derived
 * fixture adds a minimum transfer rate read from the configuration, which has to be reloaded
 * whenever the environment variable behind it changes.
 */
#include "core/models/downloads.h"

#include "base/errors.h"
#include "config/settings.h"
#include "core/models/downloads_internal.h"
#include "expect_error.h"
#include "loopback_http_server.h"
#include "scratch_files.h"
#include "small_file_system.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

using core::CancelEvent;
using core::models::downloads_internal::DownloadTiming;
using test_support::HttpResponse;
using test_support::LoopbackHttpServer;
using test_support::read_file;
using test_support::write_file;
using namespace std::chrono_literals;

// The i / 251 term breaks the 256-byte period of i * 7, so lost, doubled or swapped blocks show up
// in a comparison. Two bytes 65536 apart differ by 261 or 262 before the cast, that is by 5 or 6
// modulo 256.
QByteArray bytes_of(qsizetype size) {
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) data[i] = char(i * 7 + i / 251);
    return data;
}

// The callback holds a pointer to this object, so the object must stay in place and outlive the
// download that uses it.
struct Progress {
    std::vector<std::pair<qint64, qint64>> calls;
    core::ProgressCallback callback() {
        return [this](qint64 done, qint64 total) { calls.emplace_back(done, total); };
    }
};

// Waits recorded instead of slept, and a short inactivity time-out.
class DownloadTest : public ::testing::Test {
protected:
    // The timing is reached through a reference and outlives the test, so it is copied before the
    // first change. The "out" folder is not created here: a download into it also has to create
    // the parent folder.
    void SetUp() override {
        saved_ = core::models::downloads_internal::download_timing();
        DownloadTiming &timing = core::models::downloads_internal::download_timing();
        timing.inactivity_timeout = 5s;
        timing.sleep = [this](std::chrono::milliseconds wait) { waits_.push_back(wait); };
        dest_ = dir_.filePath("out/file.bin");
    }
    // Also drops the sleep function, which points at this fixture and must not be called once the
    // fixture is gone.
    void TearDown() override { core::models::downloads_internal::download_timing() = saved_; }

    // The message of the failure, or "" when the download succeeded.
    std::string download(const QString &path, const core::ProgressCallback &progress = {},
                         const CancelEvent *cancel = nullptr, qint64 expected_bytes = 0) {
        try {
            // Only base::RuntimeError becomes a message. An exception of another type passes
            // through and fails the test.
            core::models::_download_with_progress(server_.url(path), dest_, progress, cancel,
                                                  expected_bytes);
            return {};
        } catch (const base::RuntimeError &error) {
            return error.message().toStdString();
        }
    }
    // The prefix shared by failures that used up their three attempts; the reason for the failure
    // follows it.
    QString exhausted(const QString &path) const {
        return "Errore durante il download di " + server_.url(path) + " dopo 3 tentativi: ";
    }

    DownloadTiming saved_;
    std::vector<std::chrono::milliseconds> waits_;
    QTemporaryDir dir_;
    QString dest_;
    LoopbackHttpServer server_;
};

TEST_F(DownloadTest, BodyArrivesInChunksThroughTheTemporaryFile) {
    const QByteArray body = bytes_of(200000);
    server_.route("/file", {HttpResponse::ok(body)});
    Progress progress;
    EXPECT_EQ(download("/file", progress.callback()), "");
    EXPECT_EQ(read_file(dest_), body);
    EXPECT_FALSE(QFileInfo::exists(dest_ + ".tmp"));
    // 200000 / 65536 is a little over 3, so at least four calls are needed. The check is fatal
    // because the loop below would prove nothing on an empty list.
    ASSERT_GE(progress.calls.size(), 4u);  // at most 64 KiB per chunk
    qint64 previous = 0;
    for (const auto &[done, total] : progress.calls) {
        EXPECT_EQ(total, body.size());
        // Strictly greater: a call that reports no new bytes, or a count that starts again, fails
        // here.
        EXPECT_GT(done, previous);
        EXPECT_LE(done - previous, 65536);
        previous = done;
    }
    EXPECT_EQ(previous, body.size());
    // An empty list means that the first attempt succeeded.
    EXPECT_TRUE(waits_.empty());
}

TEST_F(DownloadTest, BodiesWithoutLengthEmptyOrRedirected) {
    const QByteArray body = bytes_of(70000);
    HttpResponse unannounced = HttpResponse::ok(body);
    // Without an announced length the total is unknown, and the callback must receive 0 for it, as
    // checked below.
    unannounced.announce_length = false;
    server_.route("/unannounced", {unannounced});
    server_.route("/empty", {HttpResponse::ok("")});
    // Two hops, the first with a relative target and the second with an absolute one, so both
    // forms must be resolved.
    server_.route("/moved", {HttpResponse::redirect("/again")});
    server_.route("/again", {HttpResponse::redirect(server_.url("/file").toUtf8())});
    server_.route("/file", {HttpResponse::ok(body)});

    Progress progress;
    EXPECT_EQ(download("/unannounced", progress.callback()), "");
    EXPECT_EQ(read_file(dest_), body);
    ASSERT_FALSE(progress.calls.empty());
    for (const auto &call : progress.calls) EXPECT_EQ(call.second, 0);

    Progress none;
    // The destination still holds the 70000 bytes of the previous download. An empty body must
    // replace them with an empty file, without a single progress call.
    EXPECT_EQ(download("/empty", none.callback()), "");
    EXPECT_TRUE(QFileInfo(dest_).isFile());
    EXPECT_EQ(read_file(dest_), "");
    EXPECT_TRUE(none.calls.empty());

    EXPECT_EQ(download("/moved"), "");
    EXPECT_EQ(read_file(dest_), body);
    EXPECT_EQ(server_.requests("/file"), 1);
}

TEST_F(DownloadTest, FailedAttemptsAreRetriedAfterOneAndThreeSeconds) {
    const QByteArray body = bytes_of(100000);
    const HttpResponse broken = HttpResponse::with(500, "Internal Server Error", "boom");
    // The responses are served in order, so the second attempt gets the good one.
    server_.route("/flaky", {broken, HttpResponse::ok(body)});
    Progress progress;
    EXPECT_EQ(download("/flaky", progress.callback()), "");
    EXPECT_EQ(read_file(dest_), body);
    EXPECT_EQ(waits_, (std::vector<std::chrono::milliseconds>{1s}));
    EXPECT_EQ(server_.requests("/flaky"), 2);

    // A transfer that stalls half-way starts again from the beginning: `done` falls back.
    waits_.clear();
    core::models::downloads_internal::download_timing().inactivity_timeout = 300ms;
    HttpResponse cut = HttpResponse::ok(body);
    // 70000 is more than one 65536-byte chunk. Once the stalled attempt has reported all of it,
    // the first count of the retry, at most 65536, must be lower, which is the fall searched for
    // below.
    cut.send_only = 70000;
    cut.stall = true;
    server_.route("/cut", {cut, HttpResponse::ok(body)});
    Progress restarted;
    EXPECT_EQ(download("/cut", restarted.callback()), "");
    EXPECT_EQ(read_file(dest_), body);
    EXPECT_EQ(waits_, (std::vector<std::chrono::milliseconds>{1s}));
    // adjacent_find returns the first element of the matching pair, so fall + 1 is the first call
    // of the second attempt. It may be dereferenced only after the check against end().
    const auto fall =
        std::adjacent_find(restarted.calls.begin(), restarted.calls.end(),
                           [](const auto &a, const auto &b) { return b.first < a.first; });
    ASSERT_NE(fall, restarted.calls.end());
    EXPECT_LE((fall + 1)->first, 65536);
    EXPECT_EQ(restarted.calls.back().first, body.size());
    core::models::downloads_internal::download_timing().inactivity_timeout = 5s;

    waits_.clear();
    server_.route("/missing", {HttpResponse::with(404, "Not Found", "<html>nothing</html>")});
    const QString message = QString::fromStdString(download("/missing"));
    EXPECT_TRUE(message.startsWith(exhausted("/missing"))) << message.toStdString();
    EXPECT_TRUE(message.contains("404")) << message.toStdString();
    // Three attempts have two pauses between them; nothing is waited after the last one.
    EXPECT_EQ(waits_, (std::vector<std::chrono::milliseconds>{1s, 3s}));
    EXPECT_EQ(server_.requests("/missing"), 3);
    EXPECT_EQ(read_file(dest_), body);  // the earlier download stays untouched
}

TEST_F(DownloadTest, IncompleteOrSilentBodiesFailAndLeaveTheDestination) {
    // The silent case ends only through this time-out, once per attempt, so a short value keeps
    // the test quick.
    core::models::downloads_internal::download_timing().inactivity_timeout = 300ms;
    write_file(QDir(dir_.path()).filePath("out/file.bin"), "previous");
    HttpResponse short_body = HttpResponse::ok(bytes_of(100000));
    // Half of the announced 100000 bytes. Without a stall the body simply ends early, and that
    // must count as a failure and not as a shorter file.
    short_body.send_only = 50000;
    HttpResponse silent = HttpResponse::ok(bytes_of(1000));
    silent.send_only = 10;
    silent.stall = true;
    HttpResponse malformed = HttpResponse::ok("abc");
    malformed.content_length = "three";
    struct Case {
        const char *path;
        HttpResponse response;
    };
    for (const Case &c :
         {Case{"/short", short_body}, Case{"/silent", silent}, Case{"/malformed", malformed}}) {
        // The waits pile up across the cases; clearing them lets the check for two pauses concern
        // this case alone.
        waits_.clear();
        server_.route(c.path, {c.response});
        const QString message = QString::fromStdString(download(c.path));
        EXPECT_TRUE(message.startsWith(exhausted(c.path))) << message.toStdString();
        // Three attempts; Qt itself may send a request again when a connection closes early.
        EXPECT_EQ(waits_.size(), 2u) << c.path;
        EXPECT_GE(server_.requests(c.path), 3) << c.path;
        EXPECT_EQ(read_file(dest_), "previous") << c.path;
        EXPECT_FALSE(QFileInfo::exists(dest_ + ".tmp")) << c.path;
    }
}

TEST_F(DownloadTest, CancellationIsNeverRetried) {
    server_.route("/file", {HttpResponse::ok(bytes_of(300000))});
    write_file(QDir(dir_.path()).filePath("out/file.bin"), "previous");
    // A leftover temporary file must disappear even when the download is cancelled before it sends
    // a request.
    write_file(dest_ + ".tmp", "left by an earlier run");

    CancelEvent before;
    before.set();
    EXPECT_EQ(download("/file", {}, &before), "Download annullato dall'utente");
    EXPECT_EQ(server_.requests("/file"), 0);
    EXPECT_FALSE(QFileInfo::exists(dest_ + ".tmp"));

    CancelEvent during;
    Progress progress;
    const auto cancel_at_first_chunk = [&](qint64 done, qint64 total) {
        progress.calls.emplace_back(done, total);
        // Set from inside the callback, while the transfer is running. The 300000 bytes need at
        // least five chunks, so more calls would follow if the event were not looked at between
        // reads.
        during.set();
    };
    EXPECT_EQ(download("/file", cancel_at_first_chunk, &during), "Download annullato dall'utente");
    EXPECT_EQ(progress.calls.size(), 1u);  // checked before the next read
    EXPECT_EQ(server_.requests("/file"), 1);
    // No recorded pause: cancelling ends the download at once instead of counting as a failed
    // attempt.
    EXPECT_TRUE(waits_.empty());
    EXPECT_EQ(read_file(dest_), "previous");
    EXPECT_FALSE(QFileInfo::exists(dest_ + ".tmp"));
}

// The scheme is checked on the given address and again after a redirect: the third address starts
// as plain HTTP on the loopback server and then points to a local file.
TEST_F(DownloadTest, AddressesOtherThanHttpAreRefused) {
    server_.route("/to-file", {HttpResponse::redirect("file:///etc/passwd")});
    for (const QString &url :
         {QString("file:///etc/hostname"), QString("ftp://127.0.0.1/x"), server_.url("/to-file")}) {
        waits_.clear();
        const QString message = test_support::error_message<base::RuntimeError>(
            [&] { core::models::_download_with_progress(url, dest_); });
        EXPECT_TRUE(message.startsWith("Errore durante il download di " + url))
            << message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dest_)) << url.toStdString();
    }
}

TEST_F(DownloadTest, WorksOnAThreadWithoutAnEventLoop) {
    const QByteArray body = bytes_of(150000);
    server_.route("/file", {HttpResponse::ok(body)});
    // Overwritten only when the worker reaches one of its two outcomes, so an empty string really
    // means success.
    QString failure = "not run";
    qint64 last_done = 0;
    const QString url = server_.url("/file");
    // A plain std::thread has no running Qt event loop, so the downloader must drive its own
    // network events. Exceptions are caught inside, since one leaving the thread function would
    // call std::terminate.
    std::thread worker([&] {
        try {
            core::models::_download_with_progress(url, dest_,
                                                  [&](qint64 done, qint64) { last_done = done; });
            failure.clear();
        } catch (const base::Error &error) {
            failure = error.message();
        }
    });
    // Joining comes before the reads of failure and last_done, which the worker writes without a
    // lock.
    worker.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(last_done, body.size());
    EXPECT_EQ(read_file(dest_), body);
}

// The end of the body is marked by the last chunk in one case and by the closing connection in the
// other. The expected size stays 0, and 20 MiB must then pass without meeting the size limit that
// BodiesPastTheExpectedSizeStop checks.
TEST_F(DownloadTest, LargeBodiesWithoutLengthArriveWhole) {
    const QByteArray body = bytes_of(20 * 1024 * 1024);
    HttpResponse chunked = HttpResponse::ok(body);
    chunked.chunked = true;
    HttpResponse closed = HttpResponse::ok(body);
    closed.announce_length = false;
    server_.route("/chunked", {chunked});
    server_.route("/closed", {closed});
    for (const char *path : {"/chunked", "/closed"}) {
        EXPECT_EQ(download(path), "") << path;
        // Compared with == inside EXPECT_TRUE so that a failure does not print two 20 MiB arrays.
        EXPECT_TRUE(read_file(dest_) == body) << path;
    }
}

// The slowest acceptable rate comes from the configuration; 1 KB/s here, with a short grace.
class BoundedDownloadTest : public DownloadTest {
protected:
    // The base set-up must run first: it saves the timing before the grace is changed here, and it
    // sets dest_, which is written below. The configuration sees the variable only after a reload.
    void SetUp() override {
        DownloadTest::SetUp();
        qputenv("DOWNLOAD_MIN_RATE_KBPS", "1");
        config::reload_config();
        core::models::downloads_internal::download_timing().deadline_grace = 300ms;
        write_file(dest_, "previous");
    }
    // Reloading after the variable is removed keeps the rate limit from reaching later tests; the
    // base tear-down then restores the grace with the rest of the timing.
    void TearDown() override {
        qunsetenv("DOWNLOAD_MIN_RATE_KBPS");
        config::reload_config();
        DownloadTest::TearDown();
    }
    // Expects two pauses in waits_, so a test that calls this twice must clear the list in
    // between.
    void expect_failed_attempts(const char *path, const std::string &message,
                                const char *reason) {
        EXPECT_TRUE(QString::fromStdString(message).startsWith(exhausted(path))) << message;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
        EXPECT_EQ(waits_.size(), 2u) << path;
        EXPECT_EQ(read_file(dest_), "previous") << path;
        EXPECT_FALSE(QFileInfo::exists(dest_ + ".tmp")) << path;
    }
};

TEST_F(BoundedDownloadTest, ATrickleThatKeepsEveryReadAliveStillEnds) {
    HttpResponse trickle = HttpResponse::ok(bytes_of(1000));
    trickle.trickle_ms = 50;  // 50 s for the body; the inactivity time-out (5 s) never fires
    server_.route("/trickle", {trickle});
    QElapsedTimer clock;
    clock.start();
    const std::string message = download("/trickle", {}, nullptr, 100);
    expect_failed_attempts("/trickle", message, "Download troppo lento");
    // Covers all three attempts, while one whole body alone would take 50 s. Each attempt must
    // therefore be cut off by the rate limit and not by the end of the body.
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST_F(BoundedDownloadTest, BodiesPastTheExpectedSizeStop) {
    HttpResponse endless = HttpResponse::ok(bytes_of(65536));
    endless.endless = true;  // no length, never ends
    server_.route("/endless", {endless});
    HttpResponse huge = HttpResponse::ok(bytes_of(1000));
    huge.content_length = "100000000000";
    // Only 1000 bytes are sent, no more than expected, so the refusal must come from the announced
    // length.
    huge.stall = true;
    server_.route("/huge", {huge});

    Progress progress;
    expect_failed_attempts("/endless", download("/endless", progress.callback(), nullptr, 1000),
                           "oltre la dimensione attesa");
    ASSERT_FALSE(progress.calls.empty());
    // The three attempts append to one list, so back() is the final count of the last one. For
    // 1000 expected bytes the bound is 2 * 1000 + 16777216 = 16779216.
    EXPECT_LE(progress.calls.back().first, 2000 + 16 * 1024 * 1024);

    waits_.clear();
    expect_failed_attempts("/huge", download("/huge", {}, nullptr, 1000),
                           "oltre quella attesa");
}

TEST_F(DownloadTest, AFullDiskIsReportedAsSuchAndLeavesNothingHalf) {
    test_support::SmallFileSystem disk("512k");
    if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
    // The temporary file is written next to the destination, so moving dest_ puts both on the
    // small disk, where 2 MiB cannot fit into 512 KiB.
    dest_ = QDir(disk.path()).filePath("file.bin");
    write_file(dest_, "previous");
    server_.route("/big", {HttpResponse::ok(bytes_of(2 * 1024 * 1024))});
    const std::string message = download("/big");
    EXPECT_TRUE(QString::fromStdString(message).startsWith(exhausted("/big"))) << message;
    // The path in the message is that of the temporary file, since that is where the write fails.
    EXPECT_NE(message.find("[Errno 28] No space left on device: '" +
                           (dest_ + ".tmp").toStdString() + "'"),
              std::string::npos)
        << message;
    EXPECT_EQ(read_file(dest_), "previous");
    EXPECT_FALSE(QFileInfo::exists(dest_ + ".tmp"));
}

TEST(VerifySha256, ComparesHexIgnoringLetterCaseOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("archive.whl");
    write_file(path, bytes_of(200000));
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(bytes_of(200000), QCryptographicHash::Sha256).toHex());
    EXPECT_NO_THROW(core::models::_verify_sha256(path, digest));
    EXPECT_NO_THROW(core::models::_verify_sha256(path, digest.toUpper()));
    // A trailing space is enough to make the digest differ. The message repeats the expected value
    // as given, space included, and names the file without its folder.
    EXPECT_EQ(test_support::error_message<base::RuntimeError>(
                  [&] { core::models::_verify_sha256(path, digest + " "); }),
              "Checksum SHA-256 non valido per archive.whl.\n  Atteso:  " + digest +
                  " \n  Trovato: " + digest);
    // A file that cannot be read raises a system error, not a checksum mismatch.
    EXPECT_THROW(core::models::_verify_sha256(dir.filePath("missing"), digest), base::OSError);
}

}  // namespace
