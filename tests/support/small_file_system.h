#pragma once

// A file system of a few kilobytes (tmpfs), for writes that must run out of space for real.
// Mounting needs root (or CAP_SYS_ADMIN): otherwise `mounted()` is false and `why()` says why,
// and the test skips with that message; the injected faults of base/atomic_write_internal.h
// cover the same roads without privileges.

#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

namespace test_support {

class SmallFileSystem {
public:
    explicit SmallFileSystem(const char *size = "64k") {
        const QByteArray options = QByteArray("size=") + size;
        if (::mount("tmpfs", dir_.path().toLocal8Bit().constData(), "tmpfs", 0,
                    options.constData()) == 0) {
            mounted_ = true;
        } else {
            why_ = QStringLiteral("a tmpfs cannot be mounted here (%1)")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(dir_.path().toLocal8Bit().constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted() const { return mounted_; }
    const QString &why() const { return why_; }
    QString path() const { return dir_.path(); }
    QString file_path(const QString &name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString why_;
};

}  // namespace test_support
