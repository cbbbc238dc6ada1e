#pragma once

#include <QString>

namespace core::utils {

// Creates the folder and its missing parents; an existing folder is fine. Throws
// base::PermissionError, base::FileNotFoundError or base::OSError with the system's reason.
void make_dirs(const QString &path);

}  // namespace core::utils
