#pragma once

#include "base/file_access.h"

#include <QByteArray>
#include <QString>

namespace base {

// A file written under a temporary name beside its destination and moved over it only once
// every byte is on the disk: each write, the fsync and the close are checked, and the rename
// replaces whatever is at the name, a symbolic link included, instead of writing through it.
// A failure throws the system's error in Python's form ("[Errno 28] No space left on device:
// 'path'", naming the destination) and removes the temporary file, so the destination stays as
// it was. The temporary file is also removed when the object goes away uncommitted.
class AtomicFile {
public:
    // USUAL: a new file gets 0666 less the umask and a replaced regular file keeps its mode;
    // OWNER_ONLY: 0600.
    explicit AtomicFile(QString destination, FileAccess access = FileAccess::USUAL);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    void write(const QByteArray &bytes);
    // Syncs, closes and renames over the destination.
    void commit();
    // As commit, but an existing file at the destination is left alone; answers whether this
    // file took the name.
    bool commit_if_absent();

private:
    void sync_and_close();
    [[noreturn]] void fail(int error);

    QString destination_;
    QString temporary_;
    int descriptor_ = -1;
    bool placed_ = false;
};

// Writes `bytes` to `path` through an AtomicFile.
void write_file_atomic(const QString &path, const QByteArray &bytes,
                       FileAccess access = FileAccess::USUAL);

// Creates `path` holding `bytes` unless a file is there already; answers whether it did.
bool create_file_atomic(const QString &path, const QByteArray &bytes, FileAccess access);

// Moves a file that a library wrote by name over `destination`, after syncing it, with the
// checks and errors of AtomicFile::commit. The written file is left where it is on failure.
void commit_written_file(const QString &written, const QString &destination);

}  // namespace base
