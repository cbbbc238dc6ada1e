#pragma once

// What the installation still lacks for the working languages and the OCR choice, as a list of
// setup tasks, and the worker that runs such a list on a thread of its own.

#include "core/progress.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace ui {

// Performs one task on the worker thread; reports failure (a cancel included) by throwing an
// error whose message is shown to the user.
using InstallFn = std::function<void(const core::ProgressCallback &, const core::CancelEvent &)>;

struct SetupTask {
    QString name;    // shown while it runs and in the start-up confirmation
    double size_mb;  // its weight in the overall progress
    InstallFn install;
};

// The pending downloads, built afresh from the settings and the installation: first a working
// language on the transformer variant falls back to "lg" (the runtime cannot be installed), then
// the missing NER models, then, unless OCR was skipped or the engine can neither be found nor
// downloaded, the OCR engine and the missing OCR language data. Errors of the calls reach the
// caller.
QList<SetupTask> build_setup_tasks();

// Whether no OCR engine is found on this machine.
bool ocr_runtime_missing();
// Whether the portable OCR runtime can be downloaded: its address and its digest are configured
// (the archive is installed only when its digest matches).
bool ocr_runtime_downloadable();

// Runs a task list once, in order. Created without parent on the GUI thread and moved to a
// QThread; run() starts from the thread's `started`. Ends with exactly one of finished_ok or
// failed.
class DownloadWorker : public QObject {
    Q_OBJECT
public:
    explicit DownloadWorker(QList<SetupTask> tasks);

    const QList<SetupTask> &tasks() const { return tasks_; }

    // Any thread: the running download stops at its next chunk, and no further task starts.
    void cancel() { cancel_event_.set(); }
    const core::CancelEvent &cancel_event() const { return cancel_event_; }

public slots:
    void run();

signals:
    void overall_progress(int percent);
    void task_started(const QString &name);
    void task_progress(qint64 done, qint64 total);
    void finished_ok();
    void failed(const QString &reason);

private:
    QList<SetupTask> tasks_;
    core::CancelEvent cancel_event_;
    double total_weight_;
};

}  // namespace ui
