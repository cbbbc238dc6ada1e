/*
 * Finds the per-user log folder and writes excluded findings to a rotating file in it.
 * log_exclusion builds the line and sends it through get_filters_logger, which sets up the folder,
 * the handler and the format the first time it is needed.
 */
#include "core/utils/filters_logger.h"

#include "base/paths.h"

#include <QDir>

#include <memory>

namespace core::utils {

namespace {
// 5 MiB, which is 5242880 bytes.
constexpr qint64 kMaxBytes = 5 * 1024 * 1024;
constexpr int kBackupCount = 3;
}  // namespace

QString log_dir() {
    const QString local_app_data = qEnvironmentVariable("LOCALAPPDATA");
    if (!local_app_data.isEmpty()) {
        return QDir(local_app_data).filePath(QStringLiteral("Velmora/logs"));
    }
    return QDir(QDir::homePath()).filePath(QStringLiteral(".velmora/logs"));
}

QString get_filters_log_path() {
    return QDir(log_dir()).filePath(QStringLiteral("anonymization_filters.log"));
}

base::log::Logger &get_filters_logger() {
    base::log::Logger &logger = base::log::get_logger(QStringLiteral("velmora.filters"));
    // A handler in the list marks the logger as set up. Without this test each call would add
    // another handler and lines would be written several times.
    if (!logger.handlers().empty()) return logger;
    logger.set_level(base::log::Level::INFO);
    // Owner-only: the lines hold the texts of the documents.
    base::make_dirs(log_dir(), base::FileAccess::OWNER_ONLY);
    auto handler = std::make_shared<base::log::RotatingFileHandler>(
        get_filters_log_path(), kMaxBytes, kBackupCount, base::FileAccess::OWNER_ONLY);
    handler->set_formatter(
        base::log::Formatter(QStringLiteral("%(asctime)s | %(levelname)-7s | %(message)s"),
                             QStringLiteral("%Y-%m-%d %H:%M:%S")));
    // Added last, so that an exception in the steps above leaves the list empty and the setup is
    // repeated next time.
    logger.add_handler(handler);
    return logger;
}

void log_exclusion(const QString &entity_text, const QString &entity_type, const QString &reason,
                   const QString &context) {
    base::log::Logger &logger = get_filters_logger();
    QString message = QStringLiteral("Esclusa [") + entity_type + QStringLiteral("] '") +
                      entity_text + QStringLiteral("' -> Motivo: ") + reason;
    if (!context.isEmpty()) message += QStringLiteral(" | ") + context;
    logger.info(message);
}

}  // namespace core::utils
