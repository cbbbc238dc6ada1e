/*
 * Creates a folder and its missing parents by calling mkdir on each prefix of the encoded path,
 * after one stat that settles the case where something already exists there.
 */
#include "base/path_bytes.h"
#include "base/paths.h"

#include "base/errors.h"

#include <cerrno>

#include <sys/stat.h>

namespace base {

void make_dirs(const QString &path, FileAccess access) {
    // The process umask still takes bits away from either mode.
    const mode_t mode = access == FileAccess::OWNER_ONLY ? 0700 : 0777;
    QByteArray bytes = encode_path(path);
    while (bytes.size() > 1 && bytes.endsWith('/')) bytes.chop(1);
    if (bytes.isEmpty()) throw_os_error(ENOENT, path);
    struct stat status {};
    if (::stat(bytes.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return;
        throw_os_error(EEXIST, path);
    }
    // Every missing level from the top down; one made meanwhile by someone else is fine.
    qsizetype end = 0;
    // "/a/b" is tried as "/a", then "/a/b"; searching from end + 1 steps over the leading slash.
    while (end < bytes.size()) {
        end = bytes.indexOf('/', end + 1);
        if (end < 0) end = bytes.size();
        const QByteArray level = bytes.left(end);
        if (::mkdir(level.constData(), mode) == 0) continue;
        // Saved at once, because the stat below can overwrite errno.
        const int error = errno;
        if (error == EEXIST && ::stat(level.constData(), &status) == 0 && S_ISDIR(status.st_mode))
            continue;
        throw_os_error(error, path);
    }
}

}  // namespace base
