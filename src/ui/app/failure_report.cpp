/*
 * Turns the exception being handled into one report and sends it to the log first, then to the
 * crash file, then to a message box, so the log entry does not depend on the file.
 */
#include "ui/app/failure_report.h"

#include "base/errors.h"
#include "base/log.h"
#include "core/utils/crash_handler.h"
#include "ui/prompter/prompter.h"

#include <exception>

namespace ui {

void report_current_failure() {
    namespace crash = core::utils;
    const QString report =
        crash::failure_report(std::current_exception(), crash::current_call_chain(1));
    base::log::get_logger(QStringLiteral("ui")).error(QStringLiteral("Uncaught failure: ") +
                                                        report.trimmed());
    // Stays empty when the write throws base::OSError; crash_message() is called with it either
    // way.
    QString log_path;
    try {
        log_path = crash::write_crash_log(QString::fromLatin1(crash::CRASH_LOG_TITLE), report);
    } catch (const base::OSError &) {
        // The log folder could not be made: the box is shown all the same.
    }
    prompter().critical(nullptr, QString::fromLatin1(crash::CRASH_MESSAGE_TITLE),
                        crash::crash_message(log_path));
}

}  // namespace ui
