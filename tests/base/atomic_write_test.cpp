// The one checked writer: a failure at any step leaves the destination as it was and no
// temporary file, with the system's reason; links at the name are replaced, not written
// through; owner-only files and folders; and file names that are not UTF-8.

#include "base/atomic_write.h"
#include "base/atomic_write_internal.h"
#include "base/errors.h"
#include "base/path_bytes.h"
#include "base/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "expect_error.h"
#include "small_file_system.h"

namespace {

using base::atomic_write_internal::Fault;
using base::atomic_write_internal::ScopedFault;
using base::atomic_write_internal::Step;

// lstat looks at the name itself, so a link there would be reported as a link and not as its
// target. The mask drops the file type bits and keeps the permissions with the setuid, setgid and
// sticky bits.
mode_t mode_of(const QString &path) {
    struct stat status {};
    EXPECT_EQ(::lstat(base::encode_path(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

// Hidden and System entries are listed too, since a leftover temporary file could have a name
// starting with a dot, which a plain listing would leave out.
QStringList names_in(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

TEST(AtomicWrite, AFailureAtAnyStepKeepsTheEarlierFileAndLeavesNothingElse) {
    // A fault names the step that fails, the errno it reports and, for a write, how many bytes get
    // through first. The message is what that errno must turn into: ENOSPC is 28 on Linux, so the
    // text starts with "[Errno 28]".
    const struct {
        const char *what;
        Fault fault;
        const char *message;
    } cases[] = {
        {"disk full after 4 bytes", {Step::WRITE, ENOSPC, 4}, "[Errno 28] No space left on device"},
        {"disk full at once", {Step::WRITE, ENOSPC, 0}, "[Errno 28] No space left on device"},
        {"sync", {Step::SYNC, EIO, 0}, "[Errno 5] Input/output error"},
        {"rename", {Step::RENAME, EXDEV, 0}, "[Errno 18] Invalid cross-device link"},
    };
    for (const auto &c : cases) {
        // A new folder for each case keeps the remains of one failure from being counted in the
        // listing of the next.
        QTemporaryDir dir;
        const QString path = dir.filePath("session.vmsession");
        base::write_file_atomic(path, "earlier content");
        {
            // The fault holds for both calls in this block and ends with it, so the checks after
            // the block run on an undisturbed system.
            ScopedFault fault(c.fault);
            // The error must name the destination the caller asked for, not the temporary file on
            // which the step failed.
            EXPECT_EQ(test_support::error_message<base::OSError>(
                          [&] { base::write_file_atomic(path, "a much longer new content"); }),
                      QString("%1: '%2'").arg(c.message, path))
                << c.what;
            // Here no earlier file exists at the name, so after the failure new.key must be absent
            // altogether; the listing below would show it.
            EXPECT_EQ(test_support::error_message<base::OSError>([&] {
                          base::create_file_atomic(dir.filePath("new.key"), "key material",
                                                   base::FileAccess::OWNER_ONLY);
                      }),
                      QString("%1: '%2'").arg(c.message, dir.filePath("new.key")))
                << c.what;
        }
        EXPECT_EQ(base::read_file_bytes(path), "earlier content") << c.what;
        EXPECT_EQ(names_in(dir.path()), QStringList{"session.vmsession"}) << c.what;
    }
}

TEST(AtomicWrite, AFullFileSystemFailsTheWriteAndKeepsTheEarlierFile) {
    test_support::SmallFileSystem small;
    // Without the mounted file system there is nothing to fill up, so the test is skipped with the
    // reason that the helper gives.
    if (!small.mounted()) GTEST_SKIP() << small.why().toStdString();
    const QString path = small.file_path("report.json");
    base::write_file_atomic(path, "earlier");
    const QByteArray large(200 * 1024, 'x');  // beyond the 64 KB of the file system
    EXPECT_EQ(test_support::error_message<base::OSError>(
                  [&] { base::write_file_atomic(path, large); }),
              "[Errno 28] No space left on device: '" + path + "'");
    EXPECT_EQ(base::read_file_bytes(path), "earlier");
    // A leftover temporary file would show up here, and it would also hold the space that the 16
    // KB write below needs.
    EXPECT_EQ(names_in(small.path()), QStringList{"report.json"});
    // Once there is room again the same write goes through.
    base::write_file_atomic(path, QByteArray(16 * 1024, 'y'));
    EXPECT_EQ(base::read_file_bytes(path), QByteArray(16 * 1024, 'y'));
}

// Opening the linked name for writing would follow the link and overwrite victim.txt. Putting a
// finished file at the name replaces the link itself, which is why the victim's content is
// compared after each way of writing.
TEST(AtomicWrite, ALinkAtTheNameIsReplacedAndItsTargetKept) {
    QTemporaryDir dir;
    const QString victim = dir.filePath("victim.txt");
    base::write_file_atomic(victim, "victim");
    const QString path = dir.filePath("x_anonymized.txt");
    ASSERT_TRUE(QFile::link(victim, path));
    base::write_file_atomic(path, "output");
    EXPECT_EQ(base::read_file_bytes(victim), "victim");
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(base::read_file_bytes(path), "output");

    // The same for a file that a library wrote by name.
    const QString link = dir.filePath("y_anonymized.pdf");
    ASSERT_TRUE(QFile::link(victim, link));
    const QString written = dir.filePath("written.tmp");
    base::write_file_atomic(written, "%PDF");
    // The first argument is the finished file and the second its destination. The finished file is
    // moved, not copied: its old name must be gone afterwards.
    base::commit_written_file(written, link);
    EXPECT_EQ(base::read_file_bytes(victim), "victim");
    EXPECT_EQ(base::read_file_bytes(link), "%PDF");
    EXPECT_FALSE(QFile::exists(written));
}

TEST(AtomicWrite, ModesOfWrittenFilesAndFolders) {
    QTemporaryDir dir;
    // The expected modes depend on the umask, which belongs to the whole process, so it is fixed
    // before the first write and put back at the end. With 022 a new file gets 0666 less 022, that
    // is 0644, and a new folder 0777 less 022, that is 0755.
    const mode_t umask_now = ::umask(022);
    const QString usual = dir.filePath("usual.txt");
    base::write_file_atomic(usual, "x");
    EXPECT_EQ(mode_of(usual), 0644u);
    // 0640 differs from the 0644 a new file would get, so the check after the next write can tell
    // a kept mode from a fresh one.
    ASSERT_EQ(::chmod(base::encode_path(usual).constData(), 0640), 0);
    base::write_file_atomic(usual, "y");  // a replaced file keeps its mode
    EXPECT_EQ(mode_of(usual), 0640u);

    const QString mapping = dir.filePath("mapping.csv");
    base::write_file_atomic(mapping, "x");
    // An explicit OWNER_ONLY outranks the rule that a replaced file keeps its mode: the first
    // write leaves 0644 and this one must narrow it to 0600.
    base::write_file_atomic(mapping, "y", base::FileAccess::OWNER_ONLY);
    EXPECT_EQ(mode_of(mapping), 0600u);

    // Both levels are missing here, and both must become private, not just the last one.
    base::make_dirs(dir.filePath("Velmora/logs"), base::FileAccess::OWNER_ONLY);
    EXPECT_EQ(mode_of(dir.filePath("Velmora")), 0700u);
    EXPECT_EQ(mode_of(dir.filePath("Velmora/logs")), 0700u);
    base::make_dirs(dir.filePath("shared"));
    base::make_dirs(dir.filePath("shared/own"), base::FileAccess::OWNER_ONLY);
    EXPECT_EQ(mode_of(dir.filePath("shared")), 0755u);  // an existing level keeps its mode
    EXPECT_EQ(mode_of(dir.filePath("shared/own")), 0700u);
    ::umask(umask_now);
}

// The result tells whether the file was created. A name already taken is no error: the second call
// returns false, leaves the first content in place and removes whatever it prepared, as the
// listing shows.
TEST(AtomicWrite, CreateKeepsAFileThatIsThereAlready) {
    QTemporaryDir dir;
    const QString path = dir.filePath("session.key");
    EXPECT_TRUE(base::create_file_atomic(path, "first", base::FileAccess::OWNER_ONLY));
    EXPECT_FALSE(base::create_file_atomic(path, "second", base::FileAccess::OWNER_ONLY));
    EXPECT_EQ(base::read_file_bytes(path), "first");
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_EQ(names_in(dir.path()), QStringList{"session.key"});
}

TEST(PathBytes, NamesThatAreNotUtf8SurviveTheWayThroughAndBack) {
    // Each entry is the raw bytes of a file name. Linux accepts such names, but a plain conversion
    // to QString would replace the invalid bytes and the file could no longer be found.
    const QByteArray names[] = {
        "x\xff.txt",          // a byte that never starts a sequence
        "citt\xc3\xa0.txt",   // valid UTF-8
        "\xf0\x9f\x98\x80",   // a character outside the BMP
        "\xc0\xaf",           // an overlong form
        "\xed\xa0\x80",       // an encoded surrogate
        "end\xe2\x82",        // a cut-off sequence
        "caf\xe9 latin-1",    // another code page
    };
    for (const QByteArray &name : names) {
        EXPECT_EQ(base::encode_path(base::decode_path(name)), name) << name.toHex().toStdString();
    }
    // The round trip alone would also pass if every byte were escaped, so valid UTF-8 is checked
    // to decode to its ordinary characters, and the other way round.
    EXPECT_EQ(base::decode_path("citt\xc3\xa0"), QString::fromUtf8("citt\xc3\xa0"));
    EXPECT_EQ(base::encode_path(QString::fromUtf8("\xf0\x9f\x98\x80")), "\xf0\x9f\x98\x80");

    QTemporaryDir dir;
    // The byte 0xff is put on disk through system calls, without encode_path, so a mistake made
    // alike in both conversions cannot cancel itself out.
    const QByteArray raw = QFile::encodeName(dir.path()) + "/x\xff.txt";
    const int descriptor = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::write(descriptor, "content", 7), 7);
    ::close(descriptor);
    const QString path = base::decode_path(raw);
    EXPECT_TRUE(base::path_exists(path));
    EXPECT_EQ(base::read_file_bytes(path), "content");
    // The write has to land on the very name it was read from, so its rename must use the same
    // bytes.
    base::write_file_atomic(path, "new");
    EXPECT_EQ(base::read_file_bytes(path), "new");
    // Dropping the odd byte would turn the name into x.txt, so no such file may have appeared.
    EXPECT_FALSE(base::path_exists(base::decode_path(QFile::encodeName(dir.path()) + "/x.txt")));
}

}  // namespace
