/*
 * Builds the error objects and maps errno values to the matching kind, so that callers can catch a
 * missing file or a refused permission by type.
 */
#include "base/errors.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace base {

// what_ is made from the member because the parameter is already moved from; message_ must stay
// declared before what_.
Error::Error(QString kind, QString message)
    : kind_(std::move(kind)), message_(std::move(message)), what_(message_.toUtf8()) {}

void throw_os_error(int errno_value, const QString &path) {
    // strerrordesc_np: the English text whatever the locale, and safe from any thread.
    const QString message = QStringLiteral("[Errno %1] %2: '%3'")
                                .arg(errno_value)
                                .arg(QString::fromUtf8(strerrordesc_np(errno_value)), path);
    if (errno_value == ENOENT) throw FileNotFoundError(message);
    if (errno_value == EACCES || errno_value == EPERM) throw PermissionError(message);
    throw OSError(message);
}

QString error_message(const std::exception &error) {
    // Our kinds hand back their QString directly; other exceptions have their what() bytes read as
    // UTF-8.
    if (const auto *known = dynamic_cast<const Error *>(&error)) return known->message();
    return QString::fromUtf8(error.what());
}

}  // namespace base
