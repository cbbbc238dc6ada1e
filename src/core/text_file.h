#pragma once

#include "base/file_access.h"

#include <QString>

namespace core {

// Writes `text` as UTF-8 without a byte-order mark, each line feed as the platform's line end
// (CR LF on Windows), replacing an existing file only once the new content is written whole
// (base::write_file_atomic). The folder is not created. Throws OSError with the file system's
// reason.
void write_text_file(const QString &path, const QString &text,
                     base::FileAccess access = base::FileAccess::USUAL);

}  // namespace core
