/*
 * Checks that files are read through one opened handle and that anything but a regular file is
 * refused. Reading works by the given name and by a stable one that outlives the removal of the
 * file. Refusals must be quick and carry the exact message.
 */
#include "base/regular_file.h"

#include "base/errors.h"
#include "base/paths.h"
#include "expect_error.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include "scratch_files.h"

namespace {

TEST(RegularFile, ReadsWhatTheFileHoldsThroughBothNames) {
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.txt");
    test_support::write_file(path, "contenuto");
    const base::RegularFile opened(path);
    EXPECT_EQ(opened.size(), 9);
    EXPECT_EQ(opened.read_all(), "contenuto");
    QFile::remove(path);  // the stable name still reaches the opened file
    QFile again(opened.stable_path());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), "contenuto");
    EXPECT_EQ(base::read_file_bytes(opened.stable_path()), "contenuto");
}

// Each refusal comes at once with the system's reason: a FIFO must not wait for a writer, a
// device must not be read until memory runs out.
TEST(RegularFile, RefusesEverythingElseAtOnceWithTheRealReason) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.txt");
    // Nobody ever writes to this FIFO, so an ordinary blocking open for reading would hang the
    // test.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero_link = dir.filePath("zero.txt");
    ASSERT_TRUE(QFile::link("/dev/zero", zero_link));
    const QString loop = dir.filePath("loop.txt");
    // The link points to itself, so resolving it can never end and the system gives up with error
    // 40.
    ASSERT_TRUE(QFile::link(loop, loop));
    const QString missing = dir.filePath("missing.txt");
    struct Case {
        QString path;
        QString message;
    };
    // The messages name the path as the caller gave it, not the target of a link: zero.txt appears
    // and /dev/zero does not. Below zero.txt the error is "Not a directory", since the link leads
    // to a device.
    const Case cases[] = {
        {fifo, "Cannot read '" + fifo + "': not a regular file"},
        {zero_link, "Cannot read '" + zero_link + "': not a regular file"},
        {loop, "[Errno 40] Too many levels of symbolic links: '" + loop + "'"},
        {dir.path(), "[Errno 21] Is a directory: '" + dir.path() + "'"},
        {missing + "/x", "[Errno 2] No such file or directory: '" + missing + "/x'"},
        {zero_link + "/x", "[Errno 20] Not a directory: '" + zero_link + "/x'"},
    };
    for (const Case &c : cases) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(
            test_support::error_message<base::OSError>([&] { base::read_file_bytes(c.path); }),
            c.message);
        // The bound is generous for a refusal, yet far too short for reading a device without end.
        EXPECT_LT(timer.elapsed(), 1000) << c.path.toStdString();
    }
    EXPECT_THROW(base::RegularFile{missing}, base::FileNotFoundError);
}

}  // namespace
