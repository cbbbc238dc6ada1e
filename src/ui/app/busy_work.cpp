/*
 * Runs a job on a worker thread while a nested event loop on the calling thread keeps the windows
 * alive and an application-wide event filter swallows input to one window. Both run functions put
 * the job in a shared Job, connect the loop's quit, then start the thread; an exception travels
 * back in the Job and is thrown again after the join. A cancelled run parks its thread in a static
 * list instead of joining it. The next job waits for the parked ones on its own worker, so the
 * windows stay responsive meanwhile.
 */
#include "ui/app/busy_work.h"

#include "core/i18n.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <exception>
#include <future>
#include <memory>
#include <vector>

namespace ui {

namespace {

// The busy indicator stays hidden for work shorter than this.
constexpr int INDICATOR_DELAY_MS = 400;
// A step that begins and ends between two polls is not shown.
constexpr int STEP_POLL_MS = 100;

// A count and not a flag, because the nested event loop can start a second run before the first
// returns. It has no lock, so scopes and is_busy() belong on one thread.
int busy_depth = 0;

bool is_user_input(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

// Discards the user's input to one window while work runs; everything else (paint, timers,
// queued signals, input to other top-level windows) is delivered as usual.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QWidget *window) : window_(window) {}

    bool eventFilter(QObject *receiver, QEvent *event) override {
        // The pointer turns null if the window is destroyed while the loop runs, and the filter
        // then lets everything through. Returning true stops the event here.
        return window_ && is_user_input(event->type()) && belongs_to_window(receiver);
    }

private:
    // The widget itself, its native window, or an object (an action, a shortcut) that a widget
    // of it owns. A dialog parented to the window is a window of its own and is not blocked.
    bool belongs_to_window(QObject *receiver) const {
        // Input reaches the native window before Qt passes it on to a widget, so the window's own
        // handle has to match as well.
        if (receiver->isWindowType())
            return receiver == window_->windowHandle();
        // The nearest widget going up decides: an action owned by a button resolves to that
        // button's window. An object with no widget above it is not blocked.
        for (QObject *object = receiver; object; object = object->parent()) {
            if (object->isWidgetType())
                return static_cast<QWidget *>(object)->window() == window_;
        }
        return false;
    }

    QPointer<QWidget> window_;
};

// Ties the filter and the count to a scope, so that an exception passing through undoes both. A
// copy would lower the count twice, hence no copying.
class BusyScope {
public:
    explicit BusyScope(QWidget *window) : blocker_(window) {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->installEventFilter(&blocker_);
        ++busy_depth;
    }
    ~BusyScope() {
        --busy_depth;
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeEventFilter(&blocker_);
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    InputBlocker blocker_;
};

// Everything the worker thread touches; shared with the thread, so that it can outlive a cancel.
struct Job {
    std::function<void(WorkProgress &)> work;
    WorkProgress progress;
    // Written by the worker and read by the caller only after joining the thread, so it needs no
    // lock.
    std::exception_ptr failure;
    std::promise<void> ended;
};

// Keeps the thread object alive, since destroying a QThread that still runs aborts the program;
// the future is what later jobs wait on.
struct CancelledRun {
    std::unique_ptr<QThread> thread;
    std::shared_future<void> ended;
};

std::vector<CancelledRun> &cancelled_runs() {
    static std::vector<CancelledRun> runs;
    return runs;
}

// The cancelled work that still runs, after forgetting what has ended.
std::vector<std::shared_future<void>> running_cancelled_work() {
    std::vector<CancelledRun> &runs = cancelled_runs();
    std::erase_if(runs, [](CancelledRun &run) {
        if (!run.thread->isFinished())
            return false;
        // Makes sure the thread has fully ended before the erase destroys its object.
        run.thread->wait();
        return true;
    });
    std::vector<std::shared_future<void>> running;
    for (const CancelledRun &run : runs)
        running.push_back(run.ended);
    return running;
}

// A thread that first lets cancelled work end (it may share the detector or the alias source)
// and then runs the job.
std::unique_ptr<QThread> thread_for(const std::shared_ptr<Job> &job) {
    // Gathered on the calling thread, so the worker waits on its own copies of the futures and
    // leaves the static list alone.
    std::vector<std::shared_future<void>> earlier = running_cancelled_work();
    return std::unique_ptr<QThread>(QThread::create([job, earlier = std::move(earlier)] {
        for (const std::shared_future<void> &ended : earlier)
            ended.wait();
        try {
            job->work(job->progress);
        } catch (...) {
            // An exception leaving the thread function would terminate the program, so it is
            // stored for the caller.
            job->failure = std::current_exception();
        }
        // Reached after a throw as well as after a normal return; otherwise a later job would wait
        // on this one forever.
        job->ended.set_value();
    }));
}

}  // namespace

void WorkProgress::step(const QString &text) {
    const std::lock_guard lock(mutex_);
    step_ = text;
}

QString WorkProgress::current_step() const {
    // The GUI thread reads while the worker writes; the copy to return is made under the lock.
    const std::lock_guard lock(mutex_);
    return step_;
}

bool is_busy() { return busy_depth > 0; }

// Qt stacks override cursors: each instance pushes one and pops one, so nested instances keep the
// wait cursor until the outermost ends.
WaitCursor::WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

WaitCursor::~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }

void run_off_gui_thread(QWidget *window, const std::function<void()> &work) {
    auto job = std::make_shared<Job>();
    // Capturing by reference works because the thread is joined before this function returns.
    job->work = [&work](WorkProgress &) { work(); };
    const std::unique_ptr<QThread> thread = thread_for(job);
    {
        const BusyScope busy(window);
        QEventLoop loop;
        // Connected before the start and queued: if the work ends before exec() begins, the quit
        // waits as an event, whereas a direct quit() at that point would be lost.
        QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
        thread->start();
        loop.exec();
        thread->wait();
    }
    if (job->failure)
        std::rethrow_exception(job->failure);
}

bool run_cancellable_off_gui_thread(QWidget *window, const QString &title,
                                    std::function<void(WorkProgress &)> work) {
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    // A promise gives out its future only once; sharing it lets several later jobs wait on it.
    std::shared_future<void> ended = job->ended.get_future().share();
    std::unique_ptr<QThread> thread = thread_for(job);
    bool cancelled = false;
    {
        const BusyScope busy(window);
        QProgressDialog indicator(window);
        indicator.setObjectName(QStringLiteral("busy_indicator"));
        indicator.setWindowTitle(title);
        indicator.setLabelText(title);
        indicator.setCancelButtonText(core::t(QStringLiteral("btn.cancel")));
        indicator.setRange(0, 0);  // a busy bar: the steps have no known length
        indicator.setAutoClose(false);
        // The maximum is 0, so setValue(0) already reaches it, and auto-reset would reset the
        // dialog at once.
        indicator.setAutoReset(false);
        indicator.setMinimumDuration(INDICATOR_DELAY_MS);
        indicator.setValue(0);  // starts the delay
        indicator.setMinimumWidth(420);

        QEventLoop loop;
        QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
        QObject::connect(&indicator, &QProgressDialog::canceled, &loop, [&] {
            cancelled = true;
            job->progress.cancel();
            loop.quit();
        });
        QTimer poll;
        poll.setInterval(STEP_POLL_MS);
        // The worker must not touch widgets, so the GUI thread fetches the step text itself. Until
        // a first step is set, the title stays as the label.
        QObject::connect(&poll, &QTimer::timeout, &indicator, [&] {
            const QString step = job->progress.current_step();
            if (!step.isEmpty() && step != indicator.labelText())
                indicator.setLabelText(step);
        });
        poll.start();
        thread->start();
        loop.exec();
        // Joining after a cancel would freeze the GUI until the work ended.
        if (!cancelled)
            thread->wait();
    }
    if (cancelled) {
        // The busy scope has closed by now, so the window takes input again. The thread's function
        // holds its own reference to the Job, which therefore outlives this call; a failure of the
        // cancelled work is not reported.
        cancelled_runs().push_back({std::move(thread), ended});
        return false;
    }
    if (job->failure)
        std::rethrow_exception(job->failure);
    return true;
}

void wait_for_cancelled_work() {
    // Each thread is joined before clear() destroys it. No event loop turns meanwhile, so the
    // calling thread stands still.
    for (CancelledRun &run : cancelled_runs())
        run.thread->wait();
    cancelled_runs().clear();
}

}  // namespace ui
