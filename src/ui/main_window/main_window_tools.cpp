// The Tools and Help actions: preferences and what follows an accepted preferences dialog, the
// setup run, the filter log and the about box.

#include "ui/main_window/main_window.h"

#include "core/i18n.h"
#include "core/models/models_manager.h"
#include "core/utils/filters_logger.h"
#include "ui/app/busy_work.h"
#include "ui/preferences/dialog.h"
#include "ui/prompter/prompter.h"
#include "ui/setup_wizard/setup_wizard.h"
#include "ui/splash/startup_splash.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace ui {

using core::t;

void MainWindow::_on_preferences() {
    PreferencesDialog dialog(this, QStringLiteral("anonymization"));
    if (prompter().run_dialog(dialog) != QDialog::Accepted)
        return;
    // A newly chosen language or variant may lack its model; a cancelled wizard stops nothing.
    if (SetupWizard::needs_wizard()) {
        SetupWizard wizard(this);
        prompter().run_dialog(wizard);
    }
    // A cancelled anonymization may still read the models that the clean-up and the reload
    // replace.
    wait_for_cancelled_work();
    _check_and_cleanup_obsolete_models();
    if (anonymizer_ && services_.reload_detector)
        anonymizer_->set_detector(services_.reload_detector());
    _apply_saved_ner_override();
    _update_status();
}

void MainWindow::_check_and_cleanup_obsolete_models() {
    const QList<core::models::ModelInfo> obsolete = core::models::get_obsolete_installed_models();
    if (obsolete.isEmpty())
        return;
    int total_mb = 0;
    QStringList lines;
    for (const core::models::ModelInfo &model : obsolete) {
        total_mb += model.size_mb;
        lines.append(QStringLiteral("  • %1 (~%2 MB)").arg(model.name).arg(model.size_mb));
    }
    const QMessageBox::StandardButton answer = prompter().message(
        this, Prompter::Kind::Question, t(QStringLiteral("cleanup.title")),
        t(QStringLiteral("cleanup.question"),
            {{QStringLiteral("size"), QString::number(total_mb)},
             {QStringLiteral("models"), lines.join(QLatin1Char('\n'))}}),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;
    int removed = 0;
    for (const core::models::ModelInfo &model : obsolete) {
        if (core::models::remove_model(model.name)) ++removed;
    }
    if (removed > 0) {
        prompter().information(this, t(QStringLiteral("cleanup.done_title")),
                               t(QStringLiteral("cleanup.done"),
                                   {{QStringLiteral("count"), QString::number(removed)}}));
    }
}

void MainWindow::_on_run_setup() {
    SetupWizard wizard(this);
    prompter().run_dialog(wizard);
}

void MainWindow::_on_view_logs() {
    const QString path = core::utils::get_filters_log_path();
    if (QFileInfo::exists(path)) {
        // Whether an application opened it is not ours to tell.
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        return;
    }
    prompter().information(this, t(QStringLiteral("filter_log.missing_title")),
        t(QStringLiteral("filter_log.missing")));
}

void MainWindow::_on_about() {
    prompter().information(
        this, t(QStringLiteral("dialog.about.title")),
        t(QStringLiteral("dialog.about.desc"),
          {{QStringLiteral("version"), QStringLiteral("v") + splash::_app_version_from_env()}}));
}

}  // namespace ui
