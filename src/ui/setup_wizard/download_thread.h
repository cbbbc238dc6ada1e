#pragma once

// A DownloadWorker on a QThread of its own, for a window that shows its progress. The window
// connects the worker's signals, starts the run, and stops it before it goes away: nothing is
// destroyed while the thread runs.

#include "ui/setup_wizard/download_runner.h"

#include <QPointer>
#include <QThread>

namespace ui {

class DownloadThread {
public:
    // The thread's parent is `owner`; the worker has none and is deleted once the thread ends.
    DownloadThread(QList<SetupTask> tasks, QObject *owner);
    ~DownloadThread();
    DownloadThread(const DownloadThread &) = delete;
    DownloadThread &operator=(const DownloadThread &) = delete;

    // Null once the run has ended and the worker is gone.
    DownloadWorker *worker() const { return worker_; }
    QThread *thread() const { return thread_; }

    void start();
    bool is_running() const { return thread_ && thread_->isRunning(); }
    // Cancels the run and waits for the thread to end, repainting meanwhile (user input is held
    // back). The run ends at the download's next chunk or before the next task.
    void stop();

private:
    QPointer<QThread> thread_;
    QPointer<DownloadWorker> worker_;
};

}  // namespace ui
