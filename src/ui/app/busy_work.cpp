#include "ui/app/busy_work.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>

#include <exception>
#include <memory>

namespace ui {

namespace {

int busy_depth = 0;

// Discards the user's input while work runs; everything else (paint, timers, queued signals)
// is delivered as usual.
class InputBlocker : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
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
};

}  // namespace

bool is_busy() { return busy_depth > 0; }

WaitCursor::WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

WaitCursor::~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }

void run_off_gui_thread(const std::function<void()> &work) {
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    InputBlocker blocker;
    QCoreApplication *application = QCoreApplication::instance();
    if (application)
        application->installEventFilter(&blocker);
    ++busy_depth;
    {
        QEventLoop loop;
        QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
        thread->start();
        loop.exec();
    }
    thread->wait();
    --busy_depth;
    if (application)
        application->removeEventFilter(&blocker);
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace ui
