/*
 * Wraps Qt's event delivery in a catch-all: when a handler throws, the failure is reported and the
 * event counts as not handled.
 */
#include "ui/app/application.h"

#include "ui/app/failure_report.h"

namespace ui {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report_current_failure();
        return false;
    }
}

}  // namespace ui
