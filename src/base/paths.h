#pragma once

#include "base/file_access.h"

#include <QString>

namespace base {

// The absolute folder of the running executable, symbolic links resolved (from /proc/self/exe,
// so it works before any Qt application exists). Computed once.
const QString &app_dir();

// A folder and a name as Python's os.path.join puts them together: the name alone after an
// empty folder or when it is absolute.
QString join_path(const QString &folder, const QString &name);

// The named folder in the user's application data (AppLocalDataLocation), created when missing.
QString user_data_dir(const QString &name);

// Creates the folder and its missing parents, the new ones with `access`; an existing folder
// is fine and keeps its mode. Throws PermissionError, FileNotFoundError or OSError with the
// system's reason.
void make_dirs(const QString &path, FileAccess access = FileAccess::USUAL);

// Reads a whole regular file, as RegularFile(path).read_all() (which says what fails how).
QByteArray read_file_bytes(const QString &path);

}  // namespace base
