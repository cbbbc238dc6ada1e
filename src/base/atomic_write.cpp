/*
 * Writes files so that a reader of the destination sees the old content or the complete new one.
 * An AtomicFile creates a temporary file, takes any number of writes, and then either commit or
 * commit_if_absent syncs, closes and puts it in place; after that it accepts no more writes.
 * Errors go through fail, which cleans up before throwing. The helpers at the end wrap this
 * sequence, and a mutex-guarded fault shared by the whole process can make chosen steps fail.
 */
#include "base/atomic_write.h"

#include "base/atomic_write_internal.h"
#include "base/errors.h"
#include "base/path_bytes.h"

#include <QRandomGenerator>

#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace {

using atomic_write_internal::Fault;
using atomic_write_internal::Step;

std::mutex fault_mutex;
std::optional<Fault> injected_fault;

// The errno that an injected fault gives `step`, or 0.
int injected_error(Step step) {
    std::lock_guard lock(fault_mutex);
    return injected_fault && injected_fault->step == step ? injected_fault->error : 0;
}

// Answers -1 when no write fault is set, which write takes as no limit.
qint64 injected_write_limit() {
    std::lock_guard lock(fault_mutex);
    return injected_fault && injected_fault->step == Step::WRITE ? injected_fault->accepted_bytes
                                                                 : -1;
}

// The trailing slash is kept so that a name can be appended directly: "/a/b" gives "/a/", and a
// bare name gives an empty string.
QString folder_part(const QString &path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

// A short fixed-length name, so that even a destination name at the length limit has one.
QString temporary_name_beside(const QString &destination) {
    // The temporary file must share the destination's folder, because rename and link do not work
    // across file systems. The number is padded to 16 hexadecimal digits, which keeps the length
    // constant.
    return folder_part(destination) +
           QStringLiteral(".velmora-%1.tmp")
               .arg(QRandomGenerator::system()->generate64(), 16, 16, QChar(u'0'));
}

int sync_descriptor(int descriptor) {
    if (const int error = injected_error(Step::SYNC)) return error;
    return ::fsync(descriptor) == 0 ? 0 : errno;
}

int rename_path(const QByteArray &from, const QByteArray &to) {
    if (const int error = injected_error(Step::RENAME)) return error;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// Makes the rename itself durable. Best effort: the file is in place by now, and a folder
// that cannot be synced (some file systems refuse) must not turn a done write into a failure.
void sync_folder_of(const QString &path) {
    const QString folder = folder_part(path);
    // The encoded bytes live until the end of this full expression, so the pointer stays valid
    // during the open call.
    const int descriptor = ::open(folder.isEmpty() ? "." : encode_path(folder).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace

namespace atomic_write_internal {

void inject_fault(std::optional<Fault> fault) {
    std::lock_guard lock(fault_mutex);
    injected_fault = fault;
}

}  // namespace atomic_write_internal

AtomicFile::AtomicFile(QString destination, FileAccess access)
    : destination_(std::move(destination)), temporary_(temporary_name_beside(destination_)) {
    const mode_t mode = access == FileAccess::OWNER_ONLY ? 0600 : 0666;
    // O_EXCL makes the open fail if the name exists, so a file that is already there is never
    // reused.
    descriptor_ = ::open(encode_path(temporary_).constData(),
                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (descriptor_ < 0) throw_os_error(errno, destination_);
    // lstat does not follow links, so a symbolic link at the destination fails the regular-file
    // test and its target's mode is not copied. For a regular file, fchmod sets the mode exactly,
    // because the umask does not apply to it.
    struct stat existing {};
    if (access == FileAccess::USUAL &&
        ::lstat(encode_path(destination_).constData(), &existing) == 0 &&
        S_ISREG(existing.st_mode)) {
        ::fchmod(descriptor_, existing.st_mode & 07777);
    }
}

AtomicFile::~AtomicFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
    // Until placed_ is set, the temporary name is removed on destruction, which covers an
    // exception between construction and commit.
    if (!placed_) ::unlink(encode_path(temporary_).constData());
}

void AtomicFile::fail(int error) {
    if (descriptor_ >= 0) ::close(descriptor_);
    // Clearing the descriptor keeps the destructor from closing a number that may by then belong
    // to another file.
    descriptor_ = -1;
    ::unlink(encode_path(temporary_).constData());
    throw_os_error(error, destination_);
}

void AtomicFile::write(const QByteArray &bytes) {
    if (descriptor_ < 0) throw OSError(QStringLiteral("'%1' is closed").arg(destination_));
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    const qint64 limit = injected_write_limit();
    while (left > 0) {
        // The limit counts from the start of the file, not per call. With a limit of 10, position
        // 8 and 5 bytes left, 8 + 5 exceeds 10, so 2 bytes are written before the failure.
        const off_t position = ::lseek(descriptor_, 0, SEEK_CUR);
        if (limit >= 0 && position + left > limit) {
            // An injected full disk takes what fits and then refuses.
            if (position < limit) {
                const qint64 fits = limit - position;
                if (::write(descriptor_, data, fits) < 0) fail(errno);
            }
            fail(injected_error(Step::WRITE));
        }
        // The system may take fewer bytes than asked for, so the loop advances by the count
        // returned. An interrupted call is simply repeated.
        const ssize_t count = ::write(descriptor_, data, static_cast<size_t>(left));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) fail(errno);
        if (count == 0) fail(EIO);  // no progress on a regular file: never loop for ever
        data += count;
        left -= count;
    }
}

void AtomicFile::sync_and_close() {
    if (descriptor_ < 0) throw OSError(QStringLiteral("'%1' is closed").arg(destination_));
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    if (const int error = sync_descriptor(descriptor_)) fail(error);
    // close reports what a network file system could only find out now.
    const int result = ::close(descriptor_);
    // The descriptor is given up whatever close answers, so fail does not close it a second time.
    // An interrupted close is not counted as an error.
    descriptor_ = -1;
    if (result != 0 && errno != EINTR) fail(errno);
}

void AtomicFile::commit() {
    sync_and_close();
    if (const int error = rename_path(encode_path(temporary_), encode_path(destination_)))
        fail(error);
    // Set before the folder sync, because the temporary name no longer exists once the rename
    // succeeds.
    placed_ = true;
    sync_folder_of(destination_);
}

bool AtomicFile::commit_if_absent() {
    sync_and_close();
    // link() refuses an existing name, so a file that another process made meanwhile stays.
    const QByteArray temporary = encode_path(temporary_);
    if (const int error = injected_error(Step::RENAME)) fail(error);
    if (::link(temporary.constData(), encode_path(destination_).constData()) != 0) {
        // errno is saved first, since unlink may overwrite it. A taken name is an ordinary answer
        // of false; other errors throw.
        const int error = errno;
        ::unlink(temporary.constData());
        if (error == EEXIST) return false;
        throw_os_error(error, destination_);
    }
    ::unlink(temporary.constData());
    // The link gave the file a second name, so removing the temporary one leaves the data under
    // the destination.
    placed_ = true;
    sync_folder_of(destination_);
    return true;
}

void write_file_atomic(const QString &path, const QByteArray &bytes, FileAccess access) {
    AtomicFile file(path, access);
    file.write(bytes);
    file.commit();
}

bool create_file_atomic(const QString &path, const QByteArray &bytes, FileAccess access) {
    AtomicFile file(path, access);
    file.write(bytes);
    return file.commit_if_absent();
}

void commit_written_file(const QString &written, const QString &destination) {
    const QByteArray from = encode_path(written);
    // Read access is enough to obtain a descriptor for fsync. O_NOFOLLOW refuses a symbolic link
    // at the written name, and errors name the destination.
    const int descriptor = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) throw_os_error(errno, destination);
    const int sync_error = sync_descriptor(descriptor);
    ::close(descriptor);
    if (sync_error != 0) throw_os_error(sync_error, destination);
    if (const int error = rename_path(from, encode_path(destination)))
        throw_os_error(error, destination);
    sync_folder_of(destination);
}

}  // namespace base
