#include "base/paths.h"

#include "base/errors.h"

#include <filesystem>
#include <system_error>

namespace base {

void make_dirs(const QString &path) {
    const std::filesystem::path target(path.toStdU16String());
    std::error_code error;
    std::filesystem::create_directories(target, error);
    if (!error && std::filesystem::is_directory(target, error)) return;
    if (!error) error = std::make_error_code(std::errc::file_exists);
    throw_os_error(error.value(), path);
}

}  // namespace base
