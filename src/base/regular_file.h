#pragma once

#include <QByteArray>
#include <QString>

namespace base {

// A regular file opened for reading. Opening never blocks and accepts nothing else: a folder, a
// named pipe, a device or a socket is refused before a byte is read, so a FIFO or /dev/zero
// named like a document cannot hang or exhaust the program. Failures carry the system's reason
// in Python's form: FileNotFoundError "[Errno 2] No such file or directory: 'path'",
// PermissionError for EACCES and EPERM, OSError otherwise ("[Errno 40] Too many levels of
// symbolic links: 'path'", "[Errno 21] Is a directory: 'path'").
class RegularFile {
public:
    explicit RegularFile(const QString &path);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    const QString &path() const { return path_; }
    // Size in bytes when it was opened.
    qint64 size() const { return size_; }
    // A path that names this very file for as long as the object lives (/proc/self/fd/N), for
    // libraries that open files by name: they read what was checked, whatever happens to the
    // original name meanwhile.
    QString stable_path() const;
    // The whole content. Throws MemoryError when it does not fit in memory, OSError on a read
    // error.
    QByteArray read_all() const;

private:
    QString path_;
    int descriptor_ = -1;
    qint64 size_ = 0;
};

}  // namespace base
