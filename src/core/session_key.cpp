#include "core/session_key.h"

#include "base/errors.h"
#include "base/paths.h"
#include "crypto/fernet.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace core {

namespace {

constexpr char kKeyFileName[] = "session.key";

// Creates the key file only when none exists, owner-only from the first byte; a file that appeared
// in the meantime is left alone. A half-written key is removed rather than kept.
void create_key_file(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (file.exists()) return;
        throw base::OSError(QStringLiteral("Cannot create '%1': %2").arg(path, file.errorString()));
    }
    const QByteArray key = crypto::generate_key();
    if (file.write(key) != key.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        file.remove();
        throw base::OSError(QStringLiteral("Cannot write '%1': %2").arg(path, reason));
    }
}

}  // namespace

QByteArray get_or_create_session_key() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!QDir().mkpath(folder))
        throw base::OSError(QStringLiteral("Cannot create the folder '%1'").arg(folder));
    const QString path = QDir(folder).filePath(kKeyFileName);
    if (!QFile::exists(path)) create_key_file(path);
    return base::read_file_bytes(path);
}

}  // namespace core
