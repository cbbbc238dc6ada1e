#pragma once

// The downloads still pending at start-up, after the wizard: listed with their sizes in a
// question, then run in a small modal progress dialog.

#include "ui/setup_wizard/download_thread.h"

#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;

namespace ui {

// Runs a task list with the running task's name, its progress and the overall progress. Closes
// itself when the list is done (Accepted) or failed (Rejected, then the failure is shown); a
// close by the user cancels the run. The run has ended when the dialog goes away.
class PendingDownloadsDialog : public QDialog {
    Q_OBJECT
public:
    explicit PendingDownloadsDialog(QList<SetupTask> tasks, QWidget *parent = nullptr);
    ~PendingDownloadsDialog() override;

    void start();
    // Cancels the run and waits for its thread.
    void stop();

private:
    void on_failed(const QString &reason);

    std::unique_ptr<DownloadThread> run_;
    QLabel *status_label_;
    QProgressBar *task_bar_;
    QProgressBar *overall_bar_;
    bool closing_ = false;
};

// Runs the tasks in the dialog; true exactly when every task finished.
bool run_tasks_dialog(QList<SetupTask> tasks, QWidget *parent = nullptr);

// A task's size: below 0.1 MB whole KB (truncated), else MB with one decimal (ties to even).
QString fmt_size_mb(double mb);
// The question listing the tasks, their sizes and the total.
QString pending_downloads_text(const QList<SetupTask> &tasks);
// Asks about the pending setup tasks and runs them; true when nothing is pending or all
// finished, false when the user declined or a download failed.
bool run_pending_downloads(QWidget *parent);

}  // namespace ui
