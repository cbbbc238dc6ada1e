// The window's answers to the mapping viewer: the views and the status follow the session, and
// the status bar tells the user that the output changes only when the variations are applied.

#include "ui/main_window/main_window.h"

#include "core/i18n.h"

#include <QStatusBar>

namespace ui {

void MainWindow::_on_exclusion_changed(const QString &, bool) {
    _update_status();
    statusBar()->showMessage(core::t(QStringLiteral("msg.variations_updated")), 3500);
}

void MainWindow::_on_alias_changed(const QString &original, const QString &alias) {
    _refresh_mapping_views();
    _update_status();
    statusBar()->showMessage(core::t(QStringLiteral("status.alias_updated"),
        {{QStringLiteral("original"), original}, {QStringLiteral("alias"), alias}}),
                             4500);
}

void MainWindow::_on_permanent_exclusions_updated() {
    _refresh_mapping_views();
    _update_status();
    statusBar()->showMessage(core::t(QStringLiteral("msg.exclusions_permanent_updated")), 3000);
}

void MainWindow::_on_mapping_imported() {
    // The viewer shows the imported mapping already: rebuilding it again would double the cost
    // of a large import.
    _refresh_deanon_mapping_table();
    _update_status();
}

}  // namespace ui
