#include "ui/setup_wizard/download_thread.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace ui {

DownloadThread::DownloadThread(QList<SetupTask> tasks, QObject *owner)
    : thread_(new QThread(owner)), worker_(new DownloadWorker(std::move(tasks))) {
    worker_->moveToThread(thread_);
    QObject::connect(thread_, &QThread::started, worker_, &DownloadWorker::run);
    // Quit from the worker's own thread, so that ending the loop never waits for the GUI thread.
    QObject::connect(worker_, &DownloadWorker::finished_ok, thread_, &QThread::quit,
                     Qt::DirectConnection);
    QObject::connect(worker_, &DownloadWorker::failed, thread_, &QThread::quit,
                     Qt::DirectConnection);
    QObject::connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
}

DownloadThread::~DownloadThread() {
    stop();
    if (thread_ && !thread_->isFinished())
        delete worker_.data();  // never started: the worker is still idle
    delete thread_.data();
}

void DownloadThread::start() { thread_->start(); }

void DownloadThread::stop() {
    if (!is_running())
        return;
    worker_->cancel();
    while (!thread_->wait(QDeadlineTimer(50)))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace ui
