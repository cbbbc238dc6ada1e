#pragma once

#include <QString>

namespace base {

// The absolute folder of the running executable, symbolic links resolved (from /proc/self/exe,
// so it works before any Qt application exists). Computed once.
const QString &app_dir();

// Reads a whole file; throws FileNotFoundError / OSError with Python-like messages.
QByteArray read_file_bytes(const QString &path);
// Writes a file through a temporary file beside it and a rename, so a failed write never
// destroys an earlier file. Throws OSError.
void write_file_atomic(const QString &path, const QByteArray &bytes);

}  // namespace base
