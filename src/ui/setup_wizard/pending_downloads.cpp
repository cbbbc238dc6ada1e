/*
 * Lists the downloads still pending, asks the user about them and runs them in a modal progress
 * dialog. run_pending_downloads() builds the task list once, shows it as a question and moves the
 * same list into run_tasks_dialog(). The dialog owns a DownloadThread, whose worker signals drive
 * the two bars and close the dialog. Closing it early leaves the worker running, so stop() must
 * cancel the run and wait before the dialog is destroyed.
 */
#include "ui/setup_wizard/pending_downloads.h"

#include "core/i18n.h"
#include "ui/app/guarded.h"
#include "ui/prompter/prompter.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace ui {

namespace {
using core::t;

// printf's fixed notation: the exact binary value, a half to even.
QString fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return QString::fromLatin1(text);
}
}  // namespace

PendingDownloadsDialog::PendingDownloadsDialog(QList<SetupTask> tasks, QWidget *parent)
    : QDialog(parent) {
    setWindowTitle(t(QStringLiteral("pending.window_title")));
    setMinimumWidth(460);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    status_label_ = new QLabel(t(QStringLiteral("label.waiting_start")));
    status_label_->setObjectName(QStringLiteral("pending_status"));
    layout->addWidget(status_label_);
    task_bar_ = new QProgressBar;
    task_bar_->setObjectName(QStringLiteral("pending_task_bar"));
    task_bar_->setRange(0, 100);
    layout->addWidget(task_bar_);
    layout->addWidget(new QLabel(t(QStringLiteral("label.total_progress"))));
    overall_bar_ = new QProgressBar;
    overall_bar_->setObjectName(QStringLiteral("pending_overall_bar"));
    overall_bar_->setRange(0, 100);
    layout->addWidget(overall_bar_);

    // The worker exists as soon as the DownloadThread is built but stays idle until start(), so
    // the connections below are in place before its first signal.
    run_ = std::make_unique<DownloadThread>(std::move(tasks), this);
    DownloadWorker *worker = run_->worker();
    connect(worker, &DownloadWorker::task_started, this, [this](const QString &name) {
        status_label_->setText(t(QStringLiteral("label.in_progress"), {{"name", name}}));
    });
    connect(worker, &DownloadWorker::task_progress, this, [this](qint64 done, qint64 total) {
        // A total of zero would divide by zero, so the bar shows 0 until the size is known.
        task_bar_->setValue(total != 0 ? int(double(done) / double(total) * 100.0) : 0);
    });
    connect(worker, &DownloadWorker::overall_progress, overall_bar_, &QProgressBar::setValue);
    connect(worker, &DownloadWorker::finished_ok, this, &QDialog::accept);
    connect(worker, &DownloadWorker::failed, this,
            guarded([this](const QString &reason) { on_failed(reason); }));
}

PendingDownloadsDialog::~PendingDownloadsDialog() { stop(); }

void PendingDownloadsDialog::start() { run_->start(); }

void PendingDownloadsDialog::stop() {
    // Set before the wait, because run_->stop() processes events and may deliver the failure that
    // the cancel causes. on_failed() then ignores it instead of opening a message box on a closing
    // dialog.
    closing_ = true;
    run_->stop();
}

void PendingDownloadsDialog::on_failed(const QString &reason) {
    if (closing_)
        return;
    // Closes the progress dialog before the message box opens, so the box appears alone; exec()
    // returns Rejected once the box has been answered.
    reject();
    prompter().critical(this, t(QStringLiteral("dialog.model_download.failed_title")),
                        t(QStringLiteral("msg.setup_failed_reason"), {{"reason", reason}}));
}

bool run_tasks_dialog(QList<SetupTask> tasks, QWidget *parent) {
    PendingDownloadsDialog dialog(std::move(tasks), parent);
    dialog.start();
    // The result is read before stop(), which still processes events: a finished_ok arriving that
    // late cannot turn a close by the user into a success.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Closed by the user while the run goes on: it is cancelled and ends before the dialog.
    dialog.stop();
    return accepted;
}

QString fmt_size_mb(double mb) {
    // 0.05 MB is 51.2 KB and shows as "51 KB"; exactly 0.1 shows as "0.1 MB", and 12.25 as "12.2
    // MB".
    if (mb < 0.1)
        return QString::number(static_cast<qint64>(std::trunc(mb * 1024))) + QStringLiteral(" KB");
    return fixed(mb, 1) + QStringLiteral(" MB");
}

QString pending_downloads_text(const QList<SetupTask> &tasks) {
    double total = 0.0;
    QStringList lines;
    for (const SetupTask &task : tasks) {
        // Sums the exact sizes, not the rounded ones in the lines: 12.25 and 0.3 are listed as
        // 12.2 and 0.3, and their total of 12.55 is shown as 13.
        total += task.size_mb;
        lines.append(QStringLiteral("  \u2022 ") + task.name + QStringLiteral("  (~") +
                     fmt_size_mb(task.size_mb) + QStringLiteral(")"));
    }
    return t(QStringLiteral("pending.question"),
        {{QStringLiteral("items"), lines.join(QLatin1Char('\n'))},
         {QStringLiteral("total"), fixed(total, 0)}});
}

bool run_pending_downloads(QWidget *parent) {
    QList<SetupTask> tasks = build_setup_tasks();
    // Nothing to download counts as success, and no question is asked.
    if (tasks.isEmpty())
        return true;
    const QMessageBox::StandardButton answer =
        prompter().question(parent, t(QStringLiteral("pending.title")),
                            pending_downloads_text(tasks), QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::Yes);
    // Closing the question without an answer is treated like No.
    if (answer != QMessageBox::Yes)
        return false;
    return run_tasks_dialog(std::move(tasks), parent);
}

}  // namespace ui
