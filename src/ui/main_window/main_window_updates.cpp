// The window's side of the updater: when a release check runs and with what, what the user is
// told and asked, the installer download behind a progress dialog, and the hand-off of a
// verified installer.

#include "ui/main_window/main_window.h"

#include "config/settings_keys.h"
#include "core/i18n.h"
#include "core/models/language_manager.h"
#include "ui/prompter/prompter.h"
#include "ui/splash/startup_splash.h"
#include "ui/updater/download_update.h"
#include "ui/updater/update_checker.h"

#include <QProgressDialog>
#include <QSettings>

#include <limits>

namespace ui {

namespace keys = config::settings_keys;
using core::t;

namespace {

// The model variant of the stored NER language ("it" under automatic detection), "light" when
// none is known.
QString update_variant_key() {
    QString language = keys::value(QSettings(), keys::NER_LANGUAGE_OVERRIDE).toString();
    if (language.isEmpty())
        language = QStringLiteral("it");
    // An empty optional and a std::exception end alike at the last return, so a failed lookup of
    // the variant does not stop the update check.
    try {
        if (const auto variant = core::models::get_selected_variant(language))
            return variant->variant_key;
    } catch (const std::exception &) {
        // The check goes on with the default variant.
    }
    return QStringLiteral("light");
}

}  // namespace

// Starts a release check on its own thread and connects the three possible outcomes to dialogs.
// The manual flag only goes to the thread: the handlers do not receive it, so they cannot tell a
// requested check from a background one and show a dialog for every signal that arrives.
void MainWindow::_check_for_updates(bool manual) {
    // One check at a time; a request meanwhile is dropped without a word.
    if (update_checker_ && update_checker_->isRunning())
        return;
    // Reached only when there is no checker or its thread is not running. That matters because
    // destroying a running QThread aborts the program, while deleting a null pointer does nothing.
    delete update_checker_;
    update_checker_ = new updater::UpdateCheckerThread(splash::_app_version_from_env(),
                                                       update_variant_key(), manual, this);
    connect_guarded(update_checker_, &updater::UpdateCheckerThread::update_available,
                    [this](const QString &version, const QString &notes, const QString &url) {
                        _on_update_available(version, notes, url);
                    });
    connect_guarded(update_checker_, &updater::UpdateCheckerThread::up_to_date,
                    [this](const QString &version) { _on_update_up_to_date(version); });
    connect_guarded(update_checker_, &updater::UpdateCheckerThread::error_occurred,
                    [this](const QString &error) { _on_update_error(error); });
    // Started last, so that no result can be emitted before its handler is connected.
    update_checker_->start();
}

// Puts the question together from the version, the notes if there are any, and the prompt. No
// separator is added between the parts, so line breaks have to come from the translated texts. The
// download starts only on Yes.
void MainWindow::_on_update_available(const QString &version, const QString &notes,
                                      const QString &download_url) {
    QString text = t(QStringLiteral("update.available"), {{QStringLiteral("version"), version}});
    if (!notes.isEmpty())
        text += t(QStringLiteral("update.notes"), {{QStringLiteral("notes"), notes}});
    text += t(QStringLiteral("update.ask_install"));
    if (prompter().question(this, t(QStringLiteral("update.available_title")), text) ==
        QMessageBox::Yes)
        _start_update_download(download_url);
}

void MainWindow::_on_update_up_to_date(const QString &current_version) {
    prompter().information(this, t(QStringLiteral("update.title")),
                           t(QStringLiteral("update.up_to_date"),
                               {{QStringLiteral("version"), current_version}}));
}

void MainWindow::_on_update_error(const QString &error) {
    prompter().warning(this, t(QStringLiteral("update.error_title")), error);
}

void MainWindow::_start_update_download(const QString &download_url) {
    // A previous download has ended: its dialog closed and its thread emits nothing more.
    delete downloader_;
    delete download_progress_;
    // The range of 0 to 100 holds only until the first progress report replaces the maximum.
    download_progress_ = new QProgressDialog(QStringLiteral("Scaricamento aggiornamento in corso..."),
                                             t(QStringLiteral("btn.cancel")), 0, 100, this);
    download_progress_->setWindowTitle(t(QStringLiteral("update.progress_title")));
    download_progress_->setWindowModality(Qt::WindowModal);
    // With a duration of 0 the dialog appears at the first progress value and does not wait for
    // Qt's default delay of four seconds.
    download_progress_->setMinimumDuration(0);

    downloader_ = new updater::DownloadUpdateThread(download_url, this);
    connect_guarded(downloader_, &updater::DownloadUpdateThread::progress,
                    [this](qint64 downloaded, qint64 total) {
                        _on_download_progress(downloaded, total);
                    });
    connect_guarded(downloader_, &updater::DownloadUpdateThread::download_complete,
                    [this](const QString &path) { _on_download_complete(path); });
    connect_guarded(downloader_, &updater::DownloadUpdateThread::error_occurred,
                    [this](const QString &error) { _on_download_error(error); });
    // The call runs at once on the thread that emits the signal, while the download goes on in its
    // own. So cancel has to be callable from outside the download thread.
    connect(download_progress_, &QProgressDialog::canceled, downloader_,
            &updater::DownloadUpdateThread::cancel, Qt::DirectConnection);
    downloader_->start();
}

// Scales both numbers by the same shift, so the ratio stays right. With a total of 3,000,000,000
// bytes the shift is 10 and the maximum 2,929,687; 1,500,000,000 bytes downloaded then show as
// 1,464,843. A total that fits an int is shown in bytes.
void MainWindow::_on_download_progress(qint64 downloaded, qint64 total) {
    if (total > 0) {
        // The dialog's range is an int; a large installer is counted in kilobytes instead.
        const int shift = total > std::numeric_limits<int>::max() ? 10 : 0;
        // The maximum goes first because a progress bar ignores values outside its range, and a
        // byte count would soon exceed the initial 100.
        download_progress_->setMaximum(static_cast<int>(total >> shift));
        download_progress_->setValue(static_cast<int>(downloaded >> shift));
    } else {
        // No announced size: a busy indicator.
        download_progress_->setMaximum(0);
    }
}

void MainWindow::_on_download_complete(const QString &dest_path) {
    // QProgressDialog emits canceled when it is closed, so this also calls cancel on the
    // downloader, whose work is over by then.
    download_progress_->close();
    const QMessageBox::StandardButton answer = prompter().question(
        this, t(QStringLiteral("update.download_done_title")),
            t(QStringLiteral("update.download_done")));
    if (answer != QMessageBox::Yes)
        return;  // the installer stays where the download put it
    // The check stands between the user's consent and the launch, and an empty optional means it
    // passed. On failure the reason is shown and the method returns, so run_installer is never
    // reached with a file that was turned down.
    if (const std::optional<QString> failure = services_.verify_installer(dest_path)) {
        prompter().critical(this, t(QStringLiteral("update.unverified_title")),
                            QStringLiteral("Il file scaricato non ha superato la verifica della "
                                           "firma e non verrà avviato:\n") +
                                *failure);
        return;
    }
    services_.run_installer(dest_path);
}

void MainWindow::_on_download_error(const QString &error) {
    download_progress_->close();
    prompter().critical(this, t(QStringLiteral("update.download_error_title")),
                        t(QStringLiteral("update.download_error"),
                            {{QStringLiteral("error"), error}}));
}

// Stops both threads and blocks until they have ended, with no time limit. A worker that was never
// created is skipped, and waiting for one that has already finished returns at once.
void MainWindow::stop_update_workers() {
    for (QThread *worker : {static_cast<QThread *>(update_checker_),
                            static_cast<QThread *>(downloader_)}) {
        if (!worker)
            continue;
        // Disconnecting comes first, so that what a worker emits while it is being stopped opens
        // no dialog.
        worker->disconnect(this);
        if (worker == downloader_)
            downloader_->cancel();
        // Both workers get the interruption request; the downloader has also been told through its
        // own cancel.
        worker->requestInterruption();
        worker->wait();
    }
}

}  // namespace ui
