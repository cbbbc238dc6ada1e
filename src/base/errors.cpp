#include "base/errors.h"

#include <utility>

namespace base {

Error::Error(QString kind, QString message)
    : kind_(std::move(kind)), message_(std::move(message)), what_(message_.toUtf8()) {}

}  // namespace base
