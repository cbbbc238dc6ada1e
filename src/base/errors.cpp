#include "base/errors.h"

#include <utility>

namespace base {

Error::Error(QString kind, QString message)
    : kind_(std::move(kind)), message_(std::move(message)), what_(message_.toUtf8()) {}

QString error_message(const std::exception &error) {
    if (const auto *known = dynamic_cast<const Error *>(&error)) return known->message();
    return QString::fromUtf8(error.what());
}

}  // namespace base
