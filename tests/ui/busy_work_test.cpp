// Reading and anonymizing run off the GUI thread: the event loop keeps turning (timers fire,
// windows repaint) under the wait cursor, user input is discarded, and a close waits.

#include "ui/app/busy_work.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <atomic>

#include "ui_test_support.h"

namespace ui::testing {
namespace {

using core::document_readers::LoadedDocument;

class BusyWorkTest : public WindowTest {};

TEST_F(BusyWorkTest, LoadingRunsOffTheGuiThreadWhichKeepsTurningAndTakesNoInput) {
    std::atomic<bool> released{false};
    std::atomic<bool> read_on_gui_thread{true};
    QThread *const gui_thread = QThread::currentThread();
    services_.load_document = [&](const QString &path) {
        read_on_gui_thread = QThread::currentThread() == gui_thread;
        while (!released)  // only a timer of the GUI thread lets the read finish
            QThread::msleep(1);
        return LoadedDocument("letto", "", "", "txt", path, false, {});
    };
    MainWindow &w = window();
    w.show();
    auto *editor = child<QTextEdit>("input_edit");
    QTextEdit other;  // any widget: no key reaches it while the window works
    other.show();
    bool closed_while_busy = true;
    Qt::CursorShape cursor_while_busy = Qt::ArrowCursor;
    QTimer::singleShot(20, [&] {
        cursor_while_busy = QGuiApplication::overrideCursor()->shape();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        QCoreApplication::sendEvent(&other, &key);
        QCloseEvent close;
        QCoreApplication::sendEvent(&w, &close);
        closed_while_busy = close.isAccepted();
        released = true;
    });
    w._load_files({"/d/a.txt"});
    EXPECT_TRUE(released);
    EXPECT_FALSE(read_on_gui_thread);
    EXPECT_EQ(cursor_while_busy, Qt::WaitCursor);
    EXPECT_FALSE(closed_while_busy);
    EXPECT_EQ(editor->toPlainText(), "letto");
    EXPECT_TRUE(other.toPlainText().isEmpty());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QCoreApplication::sendEvent(&other, &key);
    EXPECT_EQ(other.toPlainText(), "x");  // and input is taken again afterwards
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(is_busy());
}

TEST_F(BusyWorkTest, AFailureOfTheWorkIsThrownOnTheCallingThread) {
    EXPECT_THROW(run_off_gui_thread([] { throw base::OSError("disk gone"); }), base::OSError);
    EXPECT_FALSE(is_busy());
}

}  // namespace
}  // namespace ui::testing
