#pragma once

// Long work (reading a scanned PDF by OCR, detecting and anonymizing a long document) runs on a
// worker thread while the GUI thread keeps its event loop turning: the windows repaint, but no
// user input reaches the busy window or its widgets until the work is done. Other top-level
// windows (a message box, the busy indicator with its Cancel) take input as usual. The caller
// sets the wait cursor.

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

class QWidget;

namespace ui {

// Runs `work` on a new thread and returns when it is done; a failure of `work` is thrown again
// here, on the calling thread. `work` must not touch widgets. While it runs, user input events
// (mouse, keys, wheel, touch, drag and drop, shortcuts, context menus) meant for `window` or its
// child widgets are discarded, and is_busy() is true so that the window can refuse to close.
void run_off_gui_thread(QWidget *window, const std::function<void()> &work);

// What cancellable work tells its busy indicator, from the work's own thread.
class WorkProgress {
public:
    // The step the work is at now, as the indicator shows it.
    void step(const QString &text);
    QString current_step() const;
    // Set when the user pressed Cancel; work may stop early when it sees it.
    bool cancelled() const { return cancelled_; }
    void cancel() { cancelled_ = true; }

private:
    mutable std::mutex mutex_;
    QString step_;
    std::atomic<bool> cancelled_{false};
};

// Like run_off_gui_thread, with a busy indicator above `window` that names the current step and
// offers Cancel; it appears only when the work lasts longer than a moment. Returns true when
// the work completed, false when the user cancelled: then the window takes input again at once
// while the work runs on to its end in the background, its result unused. `work` must therefore
// own everything it touches (capture by value); the next work waits for it before it starts.
bool run_cancellable_off_gui_thread(QWidget *window, const QString &title,
                                    std::function<void(WorkProgress &)> work);

bool is_busy();

// Blocks until cancelled work still running in the background has ended.
void wait_for_cancelled_work();

// Sets the application's wait cursor and restores it on every way out.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

}  // namespace ui
