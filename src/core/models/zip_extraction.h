#pragma once

// Unpacking downloaded ZIP archives (model wheels, the OCR runtime) with bounded sizes, names
// kept inside the target folder and nothing left behind on refusal.

#include "base/errors.h"

#include <QString>

namespace core::models {

// The file is not a readable ZIP archive, or a member's data is damaged.
class BadZipFile : public base::RuntimeError {
public:
    explicit BadZipFile(const QString &message)
        : base::RuntimeError(QStringLiteral("BadZipFile"), message) {}
};

struct ZipExtractionOptions {
    // Far above the largest published pipeline (under 1 GiB unpacked): an archive that would
    // unpack past them is refused as a bomb.
    qint64 max_total_bytes = 8LL * 1024 * 1024 * 1024;
    qint64 max_member_bytes = 4LL * 1024 * 1024 * 1024;
    qint64 max_members = 100000;
    // Restores the owner's execute bit that a Unix-made archive records for a member.
    bool restore_executable_bits = false;
};

// The member name as a path inside the target folder: separators "/" and "\", a leading drive
// letter, leading separators and "", "." and ".." components dropped. Empty when nothing is
// left.
QString sanitized_member_path(const QString &name);

// Extracts the archive's folders and regular files into `folder`, which must be missing (it is
// created) or empty. Symbolic links and other special members are skipped. The sizes that
// members declare are checked before anything is written, and the bytes actually written while
// writing. Throws BadZipFile for a file that is not a ZIP archive or a damaged member,
// base::RuntimeError for an archive past the limits and base::OSError when writing fails or
// `folder` is not empty; on a failure after writing began, `folder` is left empty.
void extract_zip_archive(const QString &archive_path, const QString &folder,
                         const ZipExtractionOptions &options = {});

// Moves every entry of `from` into `to`: a folder that exists in both is merged, any other entry
// replaces the one of the same name. Throws base::OSError when a move fails.
void merge_folder_into(const QString &from, const QString &to);

}  // namespace core::models
