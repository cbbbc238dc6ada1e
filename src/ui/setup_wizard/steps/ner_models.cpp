/*
 * Runs the setup downloads and mirrors their progress. activate() collects the pending tasks,
 * resets the widgets, connects the worker's signals and starts a DownloadThread; the on_ methods
 * then move the bars and labels as signals arrive. A run ends in on_done(), which completes the
 * step, or in on_failed(), which leaves it incomplete and shows the retry button, itself wired to
 * activate(). is_busy() guards both activate() and stop().
 */
#include "ui/setup_wizard/steps/ner_models.h"

#include "core/i18n.h"
#include "core/models/models_manager.h"
#include "ui/app/guarded.h"
#include "ui/prompter/prompter.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {
using core::t;
}  // namespace

NerModelsStep::NerModelsStep(QWidget *parent) : SetupStep(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(10);
    status_label_ = new QLabel(t(QStringLiteral("label.waiting_start")));
    status_label_->setObjectName(QStringLiteral("download_status"));
    layout->addWidget(status_label_);
    detail_bar_ = new QProgressBar;
    detail_bar_->setObjectName(QStringLiteral("download_detail_bar"));
    detail_bar_->setRange(0, 100);
    layout->addWidget(detail_bar_);
    total_label_ = new QLabel(t(QStringLiteral("label.total_progress")));
    layout->addWidget(total_label_);
    overall_bar_ = new QProgressBar;
    overall_bar_->setObjectName(QStringLiteral("download_overall_bar"));
    overall_bar_->setRange(0, 100);
    layout->addWidget(overall_bar_);
    layout->addStretch();
    cancel_btn_ = new QPushButton(t(QStringLiteral("btn.cancel")));
    cancel_btn_->setObjectName(QStringLiteral("download_cancel_btn"));
    connect(cancel_btn_, &QPushButton::clicked, this, guarded([this] { on_cancel(); }));
    layout->addWidget(cancel_btn_);
    no_tasks_label_ = new QLabel;
    no_tasks_label_->setObjectName(QStringLiteral("download_no_tasks"));
    no_tasks_label_->setProperty("role", QStringLiteral("success"));
    no_tasks_label_->hide();
    layout->addWidget(no_tasks_label_);
    manual_label_ = new QLabel;
    manual_label_->setObjectName(QStringLiteral("download_manual_hint"));
    manual_label_->setWordWrap(true);
    manual_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(manual_label_);
    retry_btn_ = new QPushButton(t(QStringLiteral("btn.retry_download")));
    retry_btn_->setObjectName(QStringLiteral("download_retry_btn"));
    connect(retry_btn_, &QPushButton::clicked, this, guarded([this] { activate(); }));
    layout->addWidget(retry_btn_);
    // This comes last because it touches manual_label_ and retry_btn_, which must exist by then.
    show_way_out(false);
}

// The run is stopped while the labels and bars its signals reach still exist; the members and
// child widgets are destroyed only after this body.
NerModelsStep::~NerModelsStep() { stop(); }

// The no-tasks label moves opposite to the progress widgets, so one call swaps the two views.
// status_label_ is not part of the swap.
void NerModelsStep::show_progress(bool visible) {
    detail_bar_->setVisible(visible);
    overall_bar_->setVisible(visible);
    total_label_->setVisible(visible);
    cancel_btn_->setVisible(visible);
    no_tasks_label_->setVisible(!visible);
}

void NerModelsStep::activate() {
    if (is_busy())
        return;
    show_way_out(false);
    QList<SetupTask> tasks = build_setup_tasks();
    // With nothing to install no thread is created, and the step completes within this call.
    if (tasks.isEmpty()) {
        no_tasks_label_->setText(t(QStringLiteral("wizard.all_installed")));
        show_progress(false);
        complete_ = true;
        emit step_complete();
        return;
    }
    // A new run after an earlier one ended: what the page shows starts over.
    show_progress(true);
    cancel_btn_->setEnabled(true);
    detail_bar_->setValue(0);
    overall_bar_->setValue(0);
    status_label_->setText(t(QStringLiteral("label.waiting_start")));
    // A run that fails or is still going must not count as complete because of an earlier success.
    complete_ = false;

    // The assignment destroys the previous DownloadThread, which the is_busy() check above has
    // found not running. The signals are connected before start(), so that the first ones are not
    // missed.
    run_ = std::make_unique<DownloadThread>(std::move(tasks), this);
    DownloadWorker *worker = run_->worker();
    connect(worker, &DownloadWorker::task_started, this,
            guarded([this](const QString &name) { on_task_started(name); }));
    connect(worker, &DownloadWorker::task_progress, this,
            guarded([this](qint64 done, qint64 total) { on_task_progress(done, total); }));
    connect(worker, &DownloadWorker::overall_progress, overall_bar_, &QProgressBar::setValue);
    connect(worker, &DownloadWorker::finished_ok, this, guarded([this] { on_done(); }));
    connect(worker, &DownloadWorker::failed, this,
            guarded([this](const QString &reason) { on_failed(reason); }));
    // The lambda can run after the thread object has been deleted. The QPointer is null by then,
    // which skips the wait instead of using a dangling pointer.
    QPointer<QThread> thread = run_->thread();
    connect(thread, &QThread::finished, this, [this, thread] {
        if (thread)
            thread->wait();  // `finished` comes just before the thread stops running
        emit busy_changed();
    });
    run_->start();
    emit busy_changed();
}

void NerModelsStep::stop() {
    if (!is_busy())
        return;
    // Set before the run is stopped, so that a failure reported as a result finds the flag and
    // on_failed() raises no prompt.
    closing_ = true;
    run_->stop();
}

void NerModelsStep::on_task_started(const QString &name) {
    status_label_->setText(t(QStringLiteral("label.in_progress"), {{"name", name}}));
    detail_bar_->setValue(0);
}

void NerModelsStep::on_task_progress(qint64 done, qint64 total) {
    // A total of zero or less leaves the bar where it is and avoids a division by zero. The
    // division is done in doubles because whole numbers would give 0 until the end; the result is
    // cut, not rounded, so 2 of 3 shows 66.
    if (total > 0)
        detail_bar_->setValue(int(double(done) / double(total) * 100.0));
}

void NerModelsStep::on_done() {
    detail_bar_->setValue(100);
    overall_bar_->setValue(100);
    complete_ = true;
    cancel_btn_->setEnabled(false);
    emit step_complete();
}

void NerModelsStep::show_way_out(bool visible) {
    QStringList expected;
    if (visible) {
        // The hint lists one file per missing model: name "a" with version "1.0" gives
        // a/a-1.0/config.cfg under the user models folder, written with the platform's separators.
        // If no model is missing, because something else failed, the list stays empty and the hint
        // stays hidden while the retry button still appears.
        const QDir models(core::models::user_models_dir());
        for (const core::models::ModelInfo &model : core::models::missing_models())
            expected.append(QDir::toNativeSeparators(models.filePath(
                model.name + u'/' + model.name + u'-' + model.version + QStringLiteral("/config.cfg"))));
    }
    manual_label_->setText(
        expected.isEmpty()
            ? QString()
            : t(QStringLiteral("wizard.manual_model_hint"),
                {{"folder", QDir::toNativeSeparators(core::models::user_models_dir())},
                 {"files", expected.join(u'\n')}}));
    manual_label_->setVisible(!expected.isEmpty());
    retry_btn_->setVisible(visible);
    if (visible)
        retry_btn_->setFocus();
}

void NerModelsStep::on_failed(const QString &reason) {
    // complete_ needs no change here, as activate() cleared it when the run began.
    detail_bar_->setValue(0);  // the failed task installed nothing
    cancel_btn_->setEnabled(false);
    if (closing_)
        return;
    show_way_out(true);
    prompter().critical(this, t(QStringLiteral("dialog.model_download.failed_title")),
                        t(QStringLiteral("msg.setup_failed_reason"), {{"reason", reason}}));
}

void NerModelsStep::on_cancel() {
    // Only passes the request on and does not wait. Disabling the button prevents a second
    // request; the next activate() that starts a run enables it again.
    cancel_btn_->setEnabled(false);
    if (run_ && run_->worker())
        run_->worker()->cancel();
}

}  // namespace ui
