#pragma once

// Downloads what is missing: each activation builds the setup tasks afresh and runs them on a
// worker thread, with the current task, its progress, the overall progress and a cancel button.
// Complete when nothing is missing or the run finished. After a failed run (no network, say) it
// offers a retry and says where models can be put by hand.

#include "ui/setup_wizard/download_thread.h"
#include "ui/setup_wizard/steps/setup_step.h"

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ui {

class NerModelsStep : public SetupStep {
    Q_OBJECT
public:
    explicit NerModelsStep(QWidget *parent = nullptr);
    ~NerModelsStep() override;

    // Starts a run of the pending tasks; while a run is going it does nothing, so two runs never
    // write the same files.
    void activate() override;
    bool is_complete() const override { return complete_; }
    bool is_busy() const override { return run_ && run_->is_running(); }
    void stop() override;

private:
    void on_task_started(const QString &name);
    void on_task_progress(qint64 done, qint64 total);
    void on_done();
    void on_failed(const QString &reason);
    void on_cancel();
    void show_progress(bool visible);
    // The retry button and the words on installing the missing models by hand.
    void show_way_out(bool visible);

    bool complete_ = false;
    bool closing_ = false;  // the page is going away: the run's end is no longer reported
    std::unique_ptr<DownloadThread> run_;
    QLabel *status_label_;
    QProgressBar *detail_bar_;
    QProgressBar *overall_bar_;
    QLabel *total_label_;
    QPushButton *cancel_btn_;
    QLabel *no_tasks_label_;
    QPushButton *retry_btn_;
    QLabel *manual_label_;
};

}  // namespace ui
