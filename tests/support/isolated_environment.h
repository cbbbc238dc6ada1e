#pragma once

#include <QTemporaryDir>

namespace test_support {

// Points HOME, the XDG folders and XDG_RUNTIME_DIR at a fresh temporary folder and clears
// LOCALAPPDATA, so no test reads or writes the user's own settings, data or logs.
class IsolatedEnvironment {
public:
    IsolatedEnvironment();
    const QString &root() const;

private:
    QTemporaryDir dir_;
    QString root_;
};

}  // namespace test_support
