/*
 * Builds ZIP archives from member lists held in memory. pipeline_wheel() only prepares such a list
 * from a folder on disk; write_zip() turns a list into a file.
 */
#include "zip_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <zip.h>

namespace test_support {

bool write_zip(const QString &path, const QList<ZipMember> &members) {
    int error = 0;
    zip_t *archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) return false;
    // libzip reads the buffers when the archive is closed.
    QList<QByteArray> kept;
    for (const ZipMember &member : members) {
        // The appended copy shares its bytes with the member. Growing the list may move the
        // QByteArray objects but not those bytes, so the pointers given to libzip stay valid.
        kept.append(member.data);
        zip_source_t *source = zip_source_buffer(archive, kept.back().constData(),
                                                 zip_uint64_t(kept.back().size()), 0);
        const zip_int64_t index =
            zip_file_add(archive, member.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // libzip takes over the source only when the add succeeds; after a failure it is still
            // ours to free.
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        // The Unix mode sits in the upper 16 bits of the attributes: 0100755 is 0x81ED and becomes
        // 0x81ED0000.
        if (member.unix_mode) {
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             *member.unix_mode << 16);
        }
    }
    // The file is written here, so an unwritable folder or a full disk shows up as a failed close.
    return zip_close(archive) == 0;
}

QList<ZipMember> pipeline_wheel(const QString &pipeline_folder, const QString &package,
                                const QString &version) {
    const QString versioned = package + QLatin1Char('-') + version;
    QList<ZipMember> members{{package + "/__init__.py", "", std::nullopt}};
    QDirIterator files(pipeline_folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        // With package "tiny" and version "1.0", the file "vocab/strings.json" becomes
        // "tiny/tiny-1.0/vocab/strings.json".
        members.append(
            {package + '/' + versioned + '/' + QDir(pipeline_folder).relativeFilePath(file),
             in.readAll(), std::nullopt});
    }
    members.append(
        {versioned + ".dist-info/METADATA", "Name: " + package.toUtf8() + "\n", std::nullopt});
    return members;
}

}  // namespace test_support
