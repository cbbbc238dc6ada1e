/*
 * Opens a path once and does the rest through the descriptor, so the type check, the size and the
 * reads all concern the same file even if the name is reused meanwhile. The constructor either
 * ends with an open regular file or throws; the destructor closes it.
 */
#include "base/regular_file.h"

#include "base/errors.h"
#include "base/path_bytes.h"

#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

RegularFile::RegularFile(const QString &path) : path_(path) {
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one for ever.
    descriptor_ =
        ::open(encode_path(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor_ < 0) throw_os_error(errno, path);
    struct stat status {};
    // The error is kept because close may change errno. A constructor that throws does not run the
    // destructor, so the descriptor has to be closed here before the throws below.
    const int error = ::fstat(descriptor_, &status) == 0 ? 0 : errno;
    if (error == 0 && S_ISREG(status.st_mode)) {
        size_ = status.st_size;
        return;
    }
    ::close(descriptor_);
    if (error != 0) throw_os_error(error, path);
    if (S_ISDIR(status.st_mode)) throw_os_error(EISDIR, path);
    throw OSError(QStringLiteral("Cannot read '%1': not a regular file").arg(path));
}

RegularFile::~RegularFile() { ::close(descriptor_); }

QString RegularFile::stable_path() const {
    return QStringLiteral("/proc/self/fd/%1").arg(descriptor_);
}

QByteArray RegularFile::read_all() const {
    constexpr qint64 kGrowth = 1 << 16;  // for a file that grew since it was opened
    try {
        // The spare byte lets an unchanged file finish without growing the buffer: for 10 bytes
        // the first pread fills 10 of 11, and the second returns 0.
        QByteArray bytes(size_ + 1, Qt::Uninitialized);
        qint64 filled = 0;
        for (;;) {
            // A full buffer must grow first, since a pread of zero bytes returns 0 and would look
            // like the end of the file.
            if (filled == bytes.size()) bytes.resize(bytes.size() + kGrowth);
            // The explicit offset leaves the descriptor's position alone, so repeated calls each
            // start at the beginning.
            const ssize_t count =
                ::pread(descriptor_, bytes.data() + filled, bytes.size() - filled, filled);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) throw_os_error(errno, path_);
            if (count == 0) break;
            filled += count;
        }
        bytes.resize(filled);
        return bytes;
    } catch (const std::bad_alloc &) {
        throw MemoryError(QStringLiteral("Not enough memory to read '%1' (%2 bytes)")
                              .arg(path_)
                              .arg(size_));
    }
}

}  // namespace base
