#include "base/paths.h"

#include "base/errors.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace base {

void make_dirs(const QString &path) {
    const std::filesystem::path target(path.toStdU16String());
    std::error_code error;
    std::filesystem::create_directories(target, error);
    if (!error && std::filesystem::is_directory(target, error)) return;
    if (!error) error = std::make_error_code(std::errc::file_exists);
    const QString message = QStringLiteral("[Errno %1] %2: '%3'")
                                .arg(error.value())
                                .arg(QString::fromStdString(error.message()), path);
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
        throw PermissionError(message);
    }
    if (error == std::errc::no_such_file_or_directory) throw FileNotFoundError(message);
    throw OSError(message);
}

}  // namespace base
