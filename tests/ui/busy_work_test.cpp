// Reading and anonymizing run off the GUI thread: the event loop keeps turning (timers fire,
// windows repaint) under the wait cursor, user input to the window is discarded while other
// top-level windows (a message box) still take it, and a close waits.

#include "ui/app/busy_work.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

#include "ui_test_support.h"

namespace ui::testing {
namespace {

using core::t;
using core::documents::readers::LoadedDocument;

class BusyWorkTest : public WindowTest {};

TEST_F(BusyWorkTest, LoadingRunsOffTheGuiThreadWhileTheWindowAloneTakesNoInput) {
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
    auto *answer = child<QTextEdit>("response_edit");
    QTextEdit other;  // another top-level window: it takes keys
    other.show();
    QDialog box(&w);  // a dialog of the window, as a message box is: it takes keys too
    auto *box_field = new QLineEdit(&box);
    box.show();
    bool closed_while_busy = true;
    Qt::CursorShape cursor_while_busy = Qt::ArrowCursor;
    QTimer::singleShot(20, [&] {
        cursor_while_busy = QGuiApplication::overrideCursor()->shape();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        QCoreApplication::sendEvent(answer, &key);
        QCoreApplication::sendEvent(&other, &key);
        QCoreApplication::sendEvent(box_field, &key);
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
    EXPECT_TRUE(answer->toPlainText().isEmpty()) << "a widget of the busy window took a key";
    EXPECT_EQ(other.toPlainText(), "x");
    EXPECT_EQ(box_field->text(), "x");
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QCoreApplication::sendEvent(answer, &key);
    EXPECT_EQ(answer->toPlainText(), "x");  // and the window takes input again afterwards
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(is_busy());
}

// A detector that holds the work until the test lets it go.
class HeldDetector : public WordDetector {
public:
    std::vector<core::detection::DetectedEntity> detect(
        const QString &text, const QString &language,
        const core::detection::DetectOptions &options) override {
        while (held)
            QThread::msleep(1);
        return WordDetector::detect(text, language, options);
    }
    std::atomic<bool> held{false};
};

// A long anonymization shows its step and a Cancel above the window; Cancel gives the window
// back at once, and the cancelled run, when it ends, changes nothing.
TEST_F(BusyWorkTest, ALongAnonymizationShowsItsStepAndCancelLeavesEverythingAsItWas) {
    auto detector = std::make_shared<HeldDetector>();
    detector->words = {{"PERSON", "Mario Rossi"}};
    detector_ = detector;
    MainWindow &w = window();
    w.show();
    child<QTextEdit>("input_edit")->setPlainText("Mario Rossi scrive da Milano.");
    detector->held = true;
    bool shown = false;
    QString step;
    QTimer::singleShot(700, [&] {
        auto *indicator = w.findChild<QProgressDialog *>("busy_indicator");
        ASSERT_NE(indicator, nullptr);
        shown = indicator->isVisible();
        step = indicator->labelText();
        // A real click, through the input filter: the indicator is a window of its own.
        QTest::mouseClick(indicator->findChild<QPushButton *>(), Qt::LeftButton);
    });
    w._on_anonymize();
    EXPECT_TRUE(shown);
    EXPECT_EQ(step, t("busy.step.detect"));
    EXPECT_FALSE(is_busy());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w.statusBar()->currentMessage(), t("msg.anonymize_cancelled"));
    EXPECT_FALSE(w.current_anonymized_document());
    EXPECT_TRUE(child<QTextEdit>("anon_output")->toPlainText().isEmpty());

    detector->held = false;  // the cancelled run ends in the background, its result unused
    wait_for_cancelled_work();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.session()->mapping_count(), 0);
    EXPECT_FALSE(w.current_anonymized_document());

    w._on_anonymize();  // and the next run completes as usual
    ASSERT_TRUE(w.current_anonymized_document());
    EXPECT_FALSE(w.current_anonymized_document()->plain_text.contains("Mario Rossi"));
    EXPECT_EQ(w.session()->mapping_count(), 1);
    EXPECT_EQ(w.findChild<QProgressDialog *>("busy_indicator"), nullptr);
}

TEST_F(BusyWorkTest, AFailureOfTheWorkIsThrownOnTheCallingThread) {
    EXPECT_THROW(run_off_gui_thread(nullptr, [] { throw base::OSError("disk gone"); }), base::OSError);
    EXPECT_FALSE(is_busy());
}

// A box that opens while the window is busy (an update check's answer, a warning) is a window
// of its own: a click or a key answers it there and then.
TEST_F(BusyWorkTest, ABoxOpeningDuringLongWorkCanBeAnswered) {
    std::atomic<bool> released{false};
    services_.load_document = [&](const QString &path) {
        while (!released)
            QThread::msleep(1);
        return LoadedDocument("letto", "", "", "txt", path, false, {});
    };
    MainWindow &w = window();
    w.show();
    const struct {
        const char *name;
        std::function<void(QMessageBox &)> answer;
        QMessageBox::StandardButton expected;
    } cases[] = {
        {"click", [](QMessageBox &box) { QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton); },
         QMessageBox::No},
        {"key", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); }, QMessageBox::Yes},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        released = false;
        QMessageBox::StandardButton answered = QMessageBox::NoButton;
        bool box_seen = false;
        QTimer::singleShot(20, [&] {
            EXPECT_TRUE(is_busy());
            // Should the box not take the answer, it is closed later so that the test ends.
            QTimer::singleShot(3000, &w, [] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                    box->reject();
            });
            QTimer::singleShot(50, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                box_seen = box != nullptr;
                if (box)
                    c.answer(*box);
            });
            answered = QtPrompter().message(&w, Prompter::Kind::Question,
                                            QStringLiteral("Aggiornamento disponibile"),
                                            QStringLiteral("Scaricarlo ora?"),
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
            released = true;
        });
        w._load_files({"/d/a.txt"});
        EXPECT_TRUE(box_seen);
        EXPECT_EQ(answered, c.expected);
        EXPECT_EQ(child<QTextEdit>("input_edit")->toPlainText(), "letto");
    }
}

}  // namespace
}  // namespace ui::testing
