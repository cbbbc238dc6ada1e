/*
 * Checks the log of excluded entities: its location, recovery from a failed set-up, permissions,
 * line layout and rotation. The logger and its single handler belong to the process, so the tests
 * share one file and their order matters. The set-up test skips itself once a handler exists, and
 * the layout test looks only at the bytes added after it began.
 */
#include "core/utils/filters_logger.h"

#include "../../config/scoped_env.h"
#include "base/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using test_support::ScopedEnv;

// Asks the handler for its path instead of computing it again, because LOCALAPPDATA may have
// changed since the set-up. The reference cast throws std::bad_cast for another kind of handler.
QString filters_file_path() {
    const auto &handlers = core::utils::get_filters_logger().handlers();
    EXPECT_EQ(handlers.size(), 1u);
    return dynamic_cast<base::log::RotatingFileHandler &>(*handlers.front()).path();
}

// A file that cannot be opened reads as empty.
QByteArray read_all(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(FiltersLogger, LogFolderFollowsLocalAppDataAndCreatesNothing) {
    QTemporaryDir local;
    ScopedEnv env{{"LOCALAPPDATA", local.path().toUtf8()}};
    EXPECT_EQ(core::utils::get_filters_log_path(),
              local.path() + "/Velmora/logs/anonymization_filters.log");
    EXPECT_FALSE(QFileInfo::exists(local.path() + "/Velmora"));
    for (const std::optional<QByteArray> &unset :
         {std::optional<QByteArray>(""), std::optional<QByteArray>()}) {
        env.set("LOCALAPPDATA", unset);
        EXPECT_EQ(core::utils::log_dir(), QDir::homePath() + "/.velmora/logs");
    }
}

// The set-up happens once per process, so its failure and retry can only be seen first.
TEST(FiltersLogger, FailedSetUpIsRetriedAndSetsUpOneHandler) {
    // Looks the logger up by name, so the check itself does not go through get_filters_logger().
    if (!base::log::get_logger("velmora.filters").handlers().empty()) {
        GTEST_SKIP() << "the exclusion log was already set up in this process";
    }
    QTemporaryDir local;
    // A regular file stands where a folder is expected, so no log folder can be created below it.
    QFile blocker(local.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    ScopedEnv env{{"LOCALAPPDATA", blocker.fileName().toUtf8()}};
    EXPECT_THROW(core::utils::log_exclusion("Al", "PERSON", "Entità troppo corta"), base::OSError);
    // A handler left behind by the failed attempt would make the set-up look finished.
    EXPECT_TRUE(base::log::get_logger("velmora.filters").handlers().empty());

    // The home-folder location lives as long as the test process, like the handler.
    env.set("LOCALAPPDATA", std::nullopt);
    // A handler added on each call would write 1 + 2 + 3 = 6 lines to the file instead of 3.
    for (int i = 0; i < 3; ++i) core::utils::log_exclusion("Al", "PERSON", "Entità troppo corta");
    EXPECT_EQ(filters_file_path(), core::utils::get_filters_log_path());
    EXPECT_EQ(read_all(core::utils::get_filters_log_path()).count("Esclusa"), 3);
}

TEST(FiltersLogger, TheLogAndItsFolderAreOwnerOnly) {
    // Makes sure that the file exists when this test runs alone.
    core::utils::log_exclusion("Mario Rossi", "PERSON", "Entità troppo corta");
    const auto mode_of = [](const QString &path) {
        struct stat status {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
        // Drops the file-type bits and keeps the nine permission bits.
        return status.st_mode & 0777;
    };
    EXPECT_EQ(mode_of(filters_file_path()), 0600u);
    EXPECT_EQ(mode_of(QFileInfo(filters_file_path()).path()), 0700u);
}

TEST(FiltersLogger, LinesCarryTimeLevelAndTheValuesUnchanged) {
    const QString path = filters_file_path();
    const qsizetype before = read_all(path).size();
    core::utils::log_exclusion("Al", "PERSON", "Entità troppo corta");
    core::utils::log_exclusion("l'Aquila [x]\nsecond", "LOCATION", "Lettera adiacente", "ctx 😀");
    core::utils::log_exclusion("Bo", "PERSON", "Entità troppo corta", "");
    const QString written = QString::fromUtf8(read_all(path).mid(before));
    // The anchors make the three records account for all the added text. A line break inside a
    // value is kept, so the second record spans two lines, and an empty context leaves no trailing
    // bar, just like an omitted one.
    const QRegularExpression expected(QStringLiteral(
        "\\A\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\| INFO    \\| "
        "Esclusa \\[PERSON\\] 'Al' -> Motivo: Entità troppo corta\n"
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\| INFO    \\| "
        "Esclusa \\[LOCATION\\] 'l'Aquila \\[x\\]\nsecond' -> Motivo: Lettera adiacente \\| ctx 😀\n"
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\| INFO    \\| "
        "Esclusa \\[PERSON\\] 'Bo' -> Motivo: Entità troppo corta\n\\z"));
    EXPECT_TRUE(expected.match(written).hasMatch()) << written.toStdString();
}

TEST(FiltersLogger, RotatesAtFiveMebibytesKeepingThreeBackups) {
    const QString path = filters_file_path();
    for (int round = 1; round <= 4; ++round) {
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::Append));
            // Fills the file to 5,242,860 bytes, 20 short of the limit. The next record is longer
            // than that, so the handler rotates first and the new file holds that record alone.
            file.write(QByteArray(5'242'880 - 20 - file.size(), 'x'));
        }
        core::utils::log_exclusion(QString::number(round), "PERSON", "Entità troppo corta");
        EXPECT_LT(QFileInfo(path).size(), 200) << round;
        EXPECT_TRUE(read_all(path).contains("Esclusa [PERSON] '" + QByteArray::number(round)));
    }
    // The fourth rotation dropped the oldest backup: .1 to .3 hold the files of rounds 3 to 1.
    EXPECT_FALSE(QFileInfo::exists(path + ".4"));
    for (int backup = 1; backup <= 3; ++backup) {
        const QByteArray content = read_all(path + "." + QByteArray::number(backup));
        // Each backup is a filled file, closed before the record that would have overflowed it.
        EXPECT_GE(content.size(), 5'242'860) << backup;
        EXPECT_TRUE(content.contains("Esclusa [PERSON] '" + QByteArray::number(4 - backup)))
            << backup;
    }
}

}  // namespace
