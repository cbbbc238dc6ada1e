#include "ui/app/failure_report.h"

#include "base/errors.h"
#include "base/log.h"
#include "ui/prompter/prompter.h"

namespace ui {

namespace {

CrashLogWriter &writer() {
    static CrashLogWriter installed;
    return installed;
}

}  // namespace

void set_crash_log_writer(CrashLogWriter replacement) { writer() = std::move(replacement); }

QString failure_report(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const base::Error &e) {
        return e.kind() + QStringLiteral(": ") + e.message();
    } catch (const std::exception &e) {
        return QStringLiteral("std::exception: ") + QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

QString failure_message(const std::exception &failure) {
    if (const auto *error = dynamic_cast<const base::Error *>(&failure))
        return error->message();
    return QString::fromLocal8Bit(failure.what());
}

void report_current_failure() {
    const QString report = failure_report(std::current_exception());
    base::log::get_logger(QStringLiteral("ui")).error(QStringLiteral("Uncaught failure: ") + report);
    QString log_path;
    if (writer()) {
        try {
            log_path = writer()(report);
        } catch (...) {
            // The box is shown even when the log could not be written.
        }
    }
    prompter().critical(nullptr, QStringLiteral("Velmora - Errore avvio"),
                        QStringLiteral("Velmora ha riscontrato un errore irreversibile all'avvio."
                                       "\n\nDettagli salvati in:\n") +
                            log_path);
}

}  // namespace ui
