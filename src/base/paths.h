#pragma once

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

// Creates the folder and its missing parents; an existing folder is fine. Throws
// PermissionError, FileNotFoundError or OSError with the system's reason.
void make_dirs(const QString &path);

// Reads a whole regular file, as RegularFile(path).read_all() (which says what fails how).
QByteArray read_file_bytes(const QString &path);
// Writes a file through a temporary file beside it and a rename, so a failed write never
// destroys an earlier file. Throws OSError.
void write_file_atomic(const QString &path, const QByteArray &bytes);

}  // namespace base
