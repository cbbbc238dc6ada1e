/*
 * Finds the program's own folder and the user's data folder, joins paths, and hands whole-file
 * reads to RegularFile.
 */
#include "base/paths.h"

#include "base/errors.h"
#include "base/regular_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace base {

const QString &app_dir() {
    // The static's initializer runs once, and concurrent first callers wait for it.
    static const QString dir = [] {
        // /proc/self/exe works before any Qt application object exists.
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        return QFileInfo(exe).absolutePath();
    }();
    return dir;
}

QString join_path(const QString &folder, const QString &name) {
    // QDir takes an empty path as ".", so that case is handled before it.
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

QString user_data_dir(const QString &name) {
    const QString path =
        join_path(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation), name);
    make_dirs(path);
    return path;
}

QByteArray read_file_bytes(const QString &path) { return RegularFile(path).read_all(); }

}  // namespace base
