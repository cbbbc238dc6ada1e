/*
 * Gives the process private folders under one temporary root. QTemporaryDir deletes them with the
 * object, but the variables keep their new values.
 */
#include "isolated_environment.h"

#include <QDir>

#include <cstdlib>

namespace test_support {

IsolatedEnvironment::IsolatedEnvironment() : root_(dir_.path()) {
    const auto make = [this](const char *variable, const char *sub) {
        const QString path = root_ + "/" + sub;
        QDir().mkpath(path);
        // Owner-only access (0700) is what the XDG specification asks of the runtime folder; the
        // others simply share it.
        QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(variable, path.toLocal8Bit());
    };
    make("HOME", "home");
    make("XDG_CONFIG_HOME", "config");
    make("XDG_DATA_HOME", "data");
    make("XDG_CACHE_HOME", "cache");
    make("XDG_RUNTIME_DIR", "runtime");
    qunsetenv("LOCALAPPDATA");
}

const QString &IsolatedEnvironment::root() const { return root_; }

}  // namespace test_support
