/*
 * Recreates a folder's files under another path, subfolders included, and gives up at the first
 * failure, leaving what was copied so far.
 */
#include "fixture_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace test_support {

bool copy_tree(const QString &from, const QString &to) {
    const QDir source(from);
    if (!source.exists() || !QDir().mkpath(to)) return false;
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(source.relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) return false;
        // QFile::copy refuses to overwrite, so a target left by an earlier copy has to go first.
        QFile::remove(target);
        if (!QFile::copy(file, target)) return false;
    }
    return true;
}

}  // namespace test_support
