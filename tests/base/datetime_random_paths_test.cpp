/*
 * Covers four small areas of the base library: ISO and strftime dates, the seeded random source,
 * path joining and folder creation, and file reading and writing. The tests are independent of
 * each other, and those that touch the disk work in a temporary folder of their own.
 */
#include "base/datetime.h"
#include "base/errors.h"
#include "base/atomic_write.h"
#include "base/paths.h"
#include "base/random.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(DateTime, IsoformatRoundTripsMicrosecondsAndOffsets) {
    // Three of the texts must come back unchanged. The fourth shows that a fraction is written
    // with six digits: .5 becomes .500000, while a time without a fraction gets none.
    for (const char *text : {"2025-03-01T10:15:42.000123", "2025-03-01T10:15:42",
                             "1999-12-31T23:59:59.5+01:00", "2024-02-29T00:00:00-05:30"}) {
        const base::DateTime d = base::DateTime::from_isoformat(text);
        const QString expected = QString(text).replace(".5+", ".500000+");
        EXPECT_EQ(d.isoformat(), expected);
    }
    // Z is accepted on input, but the offset is written as +00:00.
    EXPECT_EQ(base::DateTime::from_isoformat("2025-03-01T10:15:42Z").isoformat(),
              "2025-03-01T10:15:42+00:00");
    // This text has the right shape but names a day that does not exist, so checking the pattern
    // alone would not be enough.
    EXPECT_THROW(base::DateTime::from_isoformat("2025-02-30T00:00:00"), base::ValueError);
    EXPECT_THROW(base::DateTime::from_isoformat("01/03/2025"), base::ValueError);
    // The text has to carry everything that equality compares, or the current time would not equal
    // its own copy.
    const base::DateTime now = base::DateTime::now_local();
    EXPECT_EQ(base::DateTime::from_isoformat(now.isoformat()), now);
}

TEST(DateTime, StrftimeWritesEnglishNames) {
    // The day of the year is 31 for January, 29 for February in the leap year 2024, and 5, so %j
    // gives 065.
    const base::DateTime d = base::DateTime::from_isoformat("2024-03-05T07:08:09.000010");
    EXPECT_EQ(d.strftime("%d/%m/%Y %y %B %b %A %H:%M:%S.%f %j %%"),
              "05/03/2024 24 March Mar Tuesday 07:08:09.000010 065 %");
}

TEST(DateTime, StrftimeOfAQDateTimeWritesTheCLocaleAndCopiesUnknownCodes) {
    const auto strftime = [](const QDateTime &when, const char *format) {
        return base::DateTime::from_qdatetime(when).strftime(format);
    };
    // The unknown %Q is copied with its percent sign, and a lone % at the end of the format stays
    // too.
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
    EXPECT_EQ(strftime(when, "%d %m %Y %y %B %b %A %a %j %H %M %S %p %% %Q %"),
              "05 03 2024 24 March Mar Tuesday Tue 065 14 07 09 PM % %Q %");
    // 2005 is not a leap year, so its last day is 365. Midnight counts as AM, and the year keeps
    // its leading zero.
    const QDateTime early(QDate(2005, 12, 31), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(strftime(early, "%y/%j %p %A"), "05/365 AM Saturday");
}

// Both rounds draw in the same order, because each draw moves the shared sequence on.
TEST(Random, SeedingRepeatsTheSequence) {
    base::random::seed(42);
    const auto a = base::random::randint(-90, 90);
    const double b = base::random::uniform01();
    base::random::seed(42);
    EXPECT_EQ(base::random::randint(-90, 90), a);
    EXPECT_EQ(base::random::uniform01(), b);
    EXPECT_EQ(base::random::choice({"only"}), "only");
}

// The check looks for an executable called test_base, so renaming the test program means changing
// this line too.
TEST(Paths, AppDirIsTheFolderOfTheRunningExecutable) {
    EXPECT_TRUE(QFileInfo(base::app_dir() + "/test_base").isExecutable());
}

TEST(Paths, JoinPathKeepsAnAbsoluteNameAndSkipsAnEmptyFolder) {
    EXPECT_EQ(base::join_path("/data", "models"), "/data/models");
    EXPECT_EQ(base::join_path("data/", "models"), "data/models");
    EXPECT_EQ(base::join_path("", "models"), "models");
    EXPECT_EQ(base::join_path("/data", "/opt/models"), "/opt/models");
}

TEST(Paths, AtomicWriteReplacesWholeAndMissingFilesRaise) {
    QTemporaryDir dir;
    const QString path = dir.filePath("session.bin");
    base::write_file_atomic(path, "first");
    base::write_file_atomic(path, "second");
    EXPECT_EQ(base::read_file_bytes(path), "second");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"session.bin"});
    EXPECT_THROW(base::read_file_bytes(dir.filePath("missing")), base::FileNotFoundError);
    // The writer does not create missing folders; callers use make_dirs first.
    EXPECT_THROW(base::write_file_atomic(dir.filePath("no/such/folder/x"), "x"), base::OSError);
    EXPECT_THROW(base::read_file_bytes(dir.path()), base::OSError);
}

TEST(Paths, MakeDirsCreatesParentsAndReportsWhatIsInTheWay) {
    QTemporaryDir dir;
    base::make_dirs(dir.filePath("a/b/c"));
    base::make_dirs(dir.filePath("a/b/c"));  // existing is fine
    EXPECT_TRUE(QFileInfo(dir.filePath("a/b/c")).isDir());
    // A regular file stands where a parent folder would be needed, and it must be reported, not
    // replaced.
    base::write_file_atomic(dir.filePath("file"), "x");
    EXPECT_THROW(base::make_dirs(dir.filePath("file/sub")), base::OSError);
    // Without the write permission the owner can still enter the folder but cannot create anything
    // in it.
    QFile::setPermissions(dir.filePath("a"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (::geteuid() != 0) {  // root may write anywhere
        EXPECT_THROW(base::make_dirs(dir.filePath("a/new")), base::PermissionError);
    }
}

}  // namespace
