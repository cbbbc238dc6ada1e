// The crash log: its folder rule, its lines, the report of a failure, the guard, the main-window
// writer, and the terminate handler in a child process.

#include "core/utils/crash_handler.h"
#include "base/datetime.h"
#include "base/errors.h"
#include "core/utils/crash_handler_internal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "../../config/scoped_env.h"

namespace core::utils {
namespace {

// A folder that does not exist gives an empty list, so callers can count logs without checking for
// it first.
QStringList crash_logs(const QString &folder) {
    return QDir(folder).entryList({"startup-crash-*.log"}, QDir::Files);
}

// A file that cannot be opened records a failure but does not stop the test; the text is then
// empty and the caller's checks fail as well.
QString read_text(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The returned pointer keeps the exception alive after the catch block ends, so a report can be
// built outside a handler. A callable that throws nothing gives nullptr.
std::exception_ptr failure_of(const std::function<void()> &raise) {
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Each test gets its own temporary folder as LOCALAPPDATA, so the logs it counts are its own. env_
// is declared after dir_ and so is destroyed first, while the folder still exists.
class CrashHandlerTest : public ::testing::Test {
protected:
    void SetUp() override { env_.set("LOCALAPPDATA", dir_.path().toUtf8()); }
    // The presenter is set through a free function and would outlive the fixture, so it is cleared
    // after each test.
    void TearDown() override { set_crash_message_presenter(nullptr); }

    QString log_folder() const { return dir_.filePath("Velmora/logs"); }

    QTemporaryDir dir_;
    test_support::ScopedEnv env_;
};

TEST_F(CrashHandlerTest, LogFolderFollowsLocalAppDataElseTheHomeFolder) {
    EXPECT_EQ(_startup_log_dir(), log_folder());
    EXPECT_FALSE(QDir(log_folder()).exists());  // only computed
    // An empty value and an unset variable must lead to the same fallback.
    for (const std::optional<QByteArray> &value :
         {std::optional<QByteArray>(""), std::optional<QByteArray>()}) {
        test_support::ScopedEnv unset{{"LOCALAPPDATA", value}};
        EXPECT_EQ(_startup_log_dir(), QDir::home().filePath(".velmora/logs"));
    }
}

TEST_F(CrashHandlerTest, LogHoldsItsLinesAndTheReportInUtf8) {
    const QString report = failure_report(
        failure_of([] { throw base::ValueError(QString::fromUtf8("città non valida: 東京")); }),
        current_call_chain());
    const QString path = write_crash_log(CRASH_LOG_TITLE, report);
    EXPECT_EQ(crash_logs(log_folder()), QStringList{QFileInfo(path).fileName()});
    EXPECT_TRUE(QRegularExpression(R"(^startup-crash-\d{8}-\d{6}\.log$)")
                    .match(QFileInfo(path).fileName())
                    .hasMatch());
    const QString content = read_text(path);
    const QStringList lines = content.split('\n');
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0], "Velmora startup crash");
    // The fraction is optional, since a time with zero microseconds may be written without one.
    EXPECT_TRUE(QRegularExpression(R"(^Timestamp: \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{6})?$)")
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("Runtime: C++")) << lines[2].toStdString();
    // Resolves the Linux link to the running program, so the log must hold the real path and not
    // the link.
    EXPECT_EQ(lines[3], "Executable: " + QFileInfo("/proc/self/exe").canonicalFilePath());
    EXPECT_EQ(lines[4], "CWD: " + QDir::currentPath());
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "Traceback (most recent call last):");
    EXPECT_TRUE(lines[7].startsWith("  at ")) << content.toStdString();  // the call chain
    EXPECT_TRUE(content.endsWith(QString::fromUtf8("ValueError: città non valida: 東京\n")));
    EXPECT_EQ(crash_message(path),
              "Velmora ha riscontrato un errore irreversibile all'avvio."
              "\n\nDettagli salvati in:\n" +
                  path);
}

TEST_F(CrashHandlerTest, ReportGivesTheEarlierFailureFirstAndNamesForeignKinds) {
    // throw_with_nested has to run inside the catch block: that is where it picks up the KeyError
    // as the nested, earlier failure.
    const std::exception_ptr failure = failure_of([] {
        try {
            throw base::KeyError("'alias'");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("while loading"));
        }
    });
    const QString report = failure_report(failure, {"  at outer", "  at inner"});
    const qsizetype earlier = report.indexOf("KeyError: 'alias'");
    const qsizetype later = report.indexOf("while loading");
    // indexOf gives -1 for missing text, and any later position is greater than -1, so the order
    // check alone would pass without the KeyError.
    EXPECT_GE(earlier, 0) << report.toStdString();
    EXPECT_GT(later, earlier);
    EXPECT_TRUE(report.contains("During handling of the above exception"));
    EXPECT_TRUE(report.contains("  at outer\n  at inner\n"));
    // An int carries no message, so the report ends with the name of its type. An empty call chain
    // is allowed.
    EXPECT_TRUE(failure_report(failure_of([] { throw 42; }), {}).endsWith("int\n"));
}

TEST_F(CrashHandlerTest, MainWindowWriterHasItsOwnTitleAndShowsNothing) {
    // This writer takes the exception itself and its path is not handed back here, so the log is
    // found by listing the folder.
    write_main_window_crash_log(failure_of([] { throw base::RuntimeError("no window"); }));
    const QStringList logs = crash_logs(log_folder());
    ASSERT_EQ(logs.size(), 1);
    const QString content = read_text(QDir(log_folder()).filePath(logs[0]));
    EXPECT_TRUE(content.startsWith("Velmora startup crash (MainWindow init)\n"));
    EXPECT_TRUE(content.endsWith("RuntimeError: no window\n"));
}

TEST_F(CrashHandlerTest, FolderThatCannotBeMadeFailsAndUnwritableLogIsStillNamed) {
    // Only the parent is created, which leaves the name of the log folder free for the blocking
    // file.
    QDir().mkpath(dir_.filePath("Velmora"));
    {
        QFile blocker(log_folder());  // a file where the folder should be
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // The same obstacle makes write_crash_log throw, while the main-window writer on the next line
    // lets nothing escape.
    EXPECT_THROW(write_crash_log(CRASH_LOG_TITLE, "report"), base::OSError);
    write_main_window_crash_log(failure_of([] { throw 1; }));  // gives up silently
    // The blocking file has to go before mkpath can create a real folder under that name.
    QFile::remove(log_folder());

    // Folders in the place of the log files of the next seconds make every write fail.
    const base::DateTime now = base::DateTime::now_local();
    // Rebuilt from whole seconds, the resolution of the log names. A start at 12:00:58 blocks the
    // names up to 12:01:02, as addSecs carries into the next minute; the write below must happen
    // within that span.
    const QDateTime moment(now.date, QTime(now.hour, now.minute, now.second));
    for (int second = 0; second < 5; ++second) {
        QDir().mkpath(QDir(log_folder())
                          .filePath("startup-crash-" +
                                    moment.addSecs(second).toString("yyyyMMdd-HHmmss") + ".log"));
    }
    const QString path = write_crash_log(CRASH_LOG_TITLE, "report");
    // The path is returned although nothing could be written: a folder still stands there.
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(CrashHandlerTest, UncaughtFailureShowsItsMessageThroughThePresenter) {
    // The block runs in a child process, so its presenter and terminate handler do not reach this
    // one. The presenter prints to standard error because that is the stream the pattern is
    // matched against; the bar is escaped to be taken literally.
    EXPECT_EXIT(
        {
            set_crash_message_presenter([](const QString &title, const QString &text) {
                std::fprintf(stderr, "BOX %s\n", qUtf8Printable(title + "|" + text));
            });
            _install_fatal_exception_hook();
            std::thread([] { throw base::OSError("disco pieno"); }).join();
        },
        ::testing::ExitedWithCode(1), "BOX Velmora - Errore avvio\\|Velmora ha riscontrato");
}

TEST_F(CrashHandlerTest, UncaughtFailureEndsWithStatusOneAfterLogAndReport) {
    // The message breaks the line before the path, so the ".*" parts have to run across line ends.
    // The order in the pattern also puts the message before the report.
    EXPECT_EXIT(  // without a presenter the message goes to standard error
        {
            _install_fatal_exception_hook();
            // Test frameworks catch what escapes a test; a thread lets nothing catch it.
            std::thread([] { throw base::OSError("disco pieno"); }).join();
        },
        ::testing::ExitedWithCode(1),
        "Dettagli salvati in:.*startup-crash-.*\\.log.*OSError: disco pieno");
    // The child inherits LOCALAPPDATA, so its log lands in this test's folder.
    EXPECT_EQ(crash_logs(log_folder()).size(), 1);
}

}  // namespace
}  // namespace core::utils
