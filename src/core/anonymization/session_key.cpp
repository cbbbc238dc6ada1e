#include "core/anonymization/session_key.h"

#include "base/atomic_write.h"
#include "base/path_bytes.h"
#include "base/paths.h"
#include "crypto/fernet.h"

#include <QDir>
#include <QStandardPaths>

namespace core::anonymization {

namespace {
constexpr char kKeyFileName[] = "session.key";
}  // namespace

QByteArray get_or_create_session_key() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    base::make_dirs(folder, base::FileAccess::OWNER_ONLY);
    const QString path = QDir(folder).filePath(kKeyFileName);
    // Owner-only from the first byte, and placed only when complete; a key file that appeared
    // meanwhile is kept, so two first requests agree on one key.
    if (!base::path_exists(path))
        base::create_file_atomic(path, crypto::generate_key(), base::FileAccess::OWNER_ONLY);
    return base::read_file_bytes(path);
}

}  // namespace core::anonymization
