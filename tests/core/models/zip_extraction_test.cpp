/*
 * Tests zip extraction and folder merging on real files in a temporary directory. Most tests write
 * an archive, extract it into a target and compare the resulting tree or file contents with what
 * is expected. Two rules run through them: no member lands outside the target, and an extraction
 * that fails halfway leaves no files behind. Where a limit, a forged header or a full disk causes
 * the failure, the archive also holds a harmless member, so the cleanup has something to prove.
 */
#include "core/models/zip_extraction.h"

#include "base/path_bytes.h"

#include "scratch_files.h"
#include "small_file_system.h"
#include "zip_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using test_support::read_file;
using test_support::write_zip;
using test_support::ZipMember;

// Every path below `root`, relative and sorted.
QStringList tree(const QString &root) {
    QStringList paths;
    // Hidden and System bring in dot files and special entries such as broken links; without them
    // a leftover of that kind would go unnoticed.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) paths << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order, and the tests compare against literal lists.
    paths.sort();
    return paths;
}

class ZipExtractionTest : public ::testing::Test {
protected:
    QString archive() const { return dir_.filePath("archive.zip"); }
    // Neither work nor target exists when a test starts, so extraction has to create both levels.
    QString target() const { return dir_.filePath("work/target"); }
    QTemporaryDir dir_;
};

TEST(SanitizedMemberPath, KeepsNamesInsideTheTarget) {
    // Each row pairs a member name with the relative path it becomes. Backslashes count as
    // separators, a drive prefix is dropped, and empty, "." and ".." parts are removed instead of
    // resolved: "a/../../b" gives "a/b", not "../b". A name with nothing left, such as "..", gives
    // an empty string.
    const std::pair<const char *, const char *> cases[] = {
        {"pkg/a.txt", "pkg/a.txt"},
        {"../evil.txt", "evil.txt"},
        {"/etc/passwd", "etc/passwd"},
        {"C:\\Windows\\x.dll", "Windows/x.dll"},
        {"c:/x", "x"},
        {"a/../../b", "a/b"},
        {"./a//b/", "a/b"},
        {"..", ""},
        {"dir\\..\\..\\up.txt", "dir/up.txt"},
    };
    for (const auto &[name, expected] : cases) {
        EXPECT_EQ(core::models::sanitized_member_path(name), QString(expected)) << name;
    }
}

TEST_F(ZipExtractionTest, HostileNamesAndSpecialMembersStayInside) {
    // The third field is the member's Unix mode: 0120777 marks a symbolic link, 0100755 an
    // executable regular file and 0100644 an ordinary one.
    ASSERT_TRUE(write_zip(archive(), {
                                         {"../escape.txt", "1", std::nullopt},
                                         {"C:\\drive\\file.txt", "2", std::nullopt},
                                         {"/absolute.txt", "3", std::nullopt},
                                         {"folder/", "", std::nullopt},
                                         {"link", "/etc/passwd", 0120777},
                                         {"bin/engine", "#!/bin/sh\n", 0100755},
                                         {"bin/data", "x", 0100644},
                                     }));
    core::models::extract_zip_archive(archive(), target());
    // The link member is absent from the list: it is skipped without failing the extraction. The
    // folders bin and drive appear although no member names them, as parents of the files inside.
    EXPECT_EQ(tree(target()), (QStringList{"absolute.txt", "bin", "bin/data", "bin/engine", "drive",
                                           "drive/file.txt", "escape.txt", "folder"}));
    EXPECT_EQ(read_file(QDir(target()).filePath("escape.txt")), "1");
    // Walks the whole temporary directory, not just the target. Had "../escape.txt" been taken
    // literally, it would show up here as work/escape.txt.
    for (const QString &path : tree(dir_.path())) {
        EXPECT_TRUE(path == "archive.zip" || path == "work" || path.startsWith("work/target"))
            << "outside the target: " << path.toStdString();
    }
    // By default the stored mode is not applied, so even the 0755 member comes out without the
    // executable bit.
    EXPECT_FALSE(QFileInfo(QDir(target()).filePath("bin/engine")).isExecutable());
    EXPECT_THROW(core::models::extract_zip_archive(archive(), target()), base::OSError)
        << "a folder that holds something already";
    // The refused second run must leave the files of the first one as they were.
    EXPECT_EQ(read_file(QDir(target()).filePath("escape.txt")), "1");

    const QString second = dir_.filePath("with-modes");
    core::models::ZipExtractionOptions options;
    options.restore_executable_bits = true;
    core::models::extract_zip_archive(archive(), second, options);
    EXPECT_TRUE(QFileInfo(QDir(second).filePath("bin/engine")).isExecutable());
    EXPECT_FALSE(QFileInfo(QDir(second).filePath("bin/data")).isExecutable());
}

TEST_F(ZipExtractionTest, ArchivesPastTheLimitsLeaveNothing) {
    // The members hold 2, 100000 and 100000 bytes, 200002 in all. Each set of options below lowers
    // one limit beneath what the archive needs, to 150000 bytes in total, 99999 per member or 2
    // members, so each refusal has a single cause.
    const QByteArray zeros(100000, '\0');
    ASSERT_TRUE(write_zip(archive(), {{"small.txt", "ok", std::nullopt},
                                      {"a.bin", zeros, std::nullopt},
                                      {"b.bin", zeros, std::nullopt}}));
    struct Case {
        const char *what;
        core::models::ZipExtractionOptions options;
    };
    core::models::ZipExtractionOptions total;
    total.max_total_bytes = 150000;
    core::models::ZipExtractionOptions member;
    member.max_member_bytes = 99999;
    core::models::ZipExtractionOptions members;
    members.max_members = 2;
    for (const Case &c : {Case{"total", total}, Case{"member", member}, Case{"count", members}}) {
        EXPECT_THROW(core::models::extract_zip_archive(archive(), target(), c.options),
                     base::RuntimeError)
            << c.what;
        // The target did not exist before, so it has to be gone again, not merely empty.
        EXPECT_FALSE(QFileInfo::exists(target())) << c.what;
    }
    // The same archive passes under the default limits, which shows that the lowered ones caused
    // the refusals above.
    EXPECT_NO_THROW(core::models::extract_zip_archive(archive(), target()));
    EXPECT_EQ(read_file(QDir(target()).filePath("b.bin")), zeros);
}

// A member whose header declares 10 bytes but whose data inflates to 1 MB.
TEST_F(ZipExtractionTest, MemberWritingMoreThanItDeclaresIsRefused) {
    ASSERT_TRUE(write_zip(archive(), {{"first.txt", "fine", std::nullopt},
                                      {"bomb.bin", QByteArray(1 << 20, 'z'), std::nullopt}}));
    QFile file(archive());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Rewrite the uncompressed size of "bomb.bin" in its local and central headers.
    const auto patch = [&](const QByteArray &signature, int size_offset, int name_offset) {
        for (qsizetype at = bytes.indexOf(signature); at >= 0;
             at = bytes.indexOf(signature, at + 1)) {
            if (bytes.mid(at + name_offset, 8) != "bomb.bin") continue;
            // The number 10 as four little-endian bytes. The length is passed to replace() because
            // the array contains zero bytes, and swapping four bytes for four keeps the archive's
            // other offsets valid.
            const char declared[4] = {10, 0, 0, 0};
            bytes.replace(at + size_offset, 4, declared, 4);
        }
    };
    patch(QByteArray("PK\x03\x04", 4), 22, 30);
    patch(QByteArray("PK\x01\x02", 4), 24, 46);
    // readAll() left the position at the end, where a write would append a second copy. The length
    // is unchanged, so no truncation is needed.
    file.seek(0);
    file.write(bytes);
    file.close();

    QTemporaryDir existing;  // an existing, empty target keeps existing but stays empty
    EXPECT_THROW(core::models::extract_zip_archive(archive(), existing.path()), base::RuntimeError);
    // Even first.txt, which is sound and stored ahead of the bad member, must not remain.
    EXPECT_TRUE(tree(existing.path()).isEmpty());
}

TEST_F(ZipExtractionTest, AFullDiskFailsWithItsReasonAndLeavesNothing) {
    test_support::SmallFileSystem disk("256k");
    if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
    // At 1 MiB the big member is four times the size of the 256k disk, so writing it has to fail.
    QByteArray data(1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i) data[i] = char(i * 131 + i / 977);
    ASSERT_TRUE(write_zip(archive(), {{"pkg/small.txt", "fits", {}}, {"pkg/big.bin", data, {}}}));
    const QString folder = disk.file_path("unpacked");
    try {
        core::models::extract_zip_archive(archive(), folder);
        ADD_FAILURE() << "extracted";
    } catch (const base::OSError &error) {
        EXPECT_TRUE(error.message().startsWith("[Errno 28] No space left on device: '"))
            << error.message().toStdString();
    }
    // tree() is also empty for a folder that doesn't exist, so this holds whether the folder was
    // removed or only emptied.
    EXPECT_EQ(tree(folder), QStringList{});
}

TEST_F(ZipExtractionTest, AnArchiveNameThatIsNoUtf8IsOpened) {
    ASSERT_TRUE(write_zip(archive(), {{"pkg/a.txt", "dentro", {}}}));
    // The byte 0xFF never occurs in UTF-8, so the name is put together and renamed as raw bytes,
    // and reaches the extractor through base::decode_path().
    const QByteArray odd = QFile::encodeName(dir_.path()) + "/archivio\xff.zip";
    ASSERT_EQ(::rename(QFile::encodeName(archive()).constData(), odd.constData()), 0);
    core::models::extract_zip_archive(base::decode_path(odd), target());
    EXPECT_EQ(read_file(QDir(target()).filePath("pkg/a.txt")), "dentro");
}

TEST_F(ZipExtractionTest, FilesThatAreNoZipArchives) {
    for (const QByteArray &content : {QByteArray("<html>Not Found</html>"), QByteArray()}) {
        test_support::write_file(archive(), content);
        EXPECT_THROW(core::models::extract_zip_archive(archive(), target()),
                     core::models::BadZipFile);
        EXPECT_FALSE(QFileInfo::exists(target()));
    }
    // An archive that isn't there is reported with the same type as a file that is no archive.
    EXPECT_THROW(core::models::extract_zip_archive(dir_.filePath("missing.zip"), target()),
                 core::models::BadZipFile);
}

TEST_F(ZipExtractionTest, Zip64WheelUnpacks) {
    core::models::extract_zip_archive(
        QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/wheels/xx_zip64-0.0.1-py3-none-any.whl"),
        target());
    EXPECT_TRUE(QFileInfo::exists(QDir(target()).filePath("xx_zip64/xx_zip64-0.0.1/config.cfg")));
    EXPECT_TRUE(QFileInfo::exists(QDir(target()).filePath("xx_zip64-0.0.1.dist-info/METADATA")));
}

TEST_F(ZipExtractionTest, MergeReplacesFilesAndKeepsOthers) {
    const QString from = dir_.filePath("from");
    const QString to = dir_.filePath("to");
    QDir().mkpath(from + "/tessdata");
    QDir().mkpath(to + "/tessdata");
    // The engine file exists on both sides, eng only in the source and ita only in the
    // destination, so one merge shows replacing, adding and keeping. Both sides already have
    // tessdata, which forces the merge to go into the folder instead of swapping it.
    for (const auto &[path, text] :
         {std::pair{from + "/engine", "new"},
          std::pair{from + "/tessdata/eng.traineddata", "new eng"},
          std::pair{to + "/engine", "old"}, std::pair{to + "/tessdata/ita.traineddata", "kept"}}) {
        test_support::write_file(path, text);
    }
    core::models::merge_folder_into(from, to);
    EXPECT_EQ(read_file(to + "/engine"), "new");
    EXPECT_EQ(read_file(to + "/tessdata/eng.traineddata"), "new eng");
    EXPECT_EQ(read_file(to + "/tessdata/ita.traineddata"), "kept");
}

}  // namespace
