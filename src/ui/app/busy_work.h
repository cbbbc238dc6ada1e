#pragma once

// Long work (reading a scanned PDF by OCR, detecting and anonymizing a long document) runs on a
// worker thread while the GUI thread keeps its event loop turning: the windows repaint, but no
// user input reaches any widget until the work is done. The caller sets the wait cursor.

#include <functional>

namespace ui {

// Runs `work` on a new thread and returns when it is done; a failure of `work` is thrown again
// here, on the calling thread. `work` must not touch widgets. While it runs, user input events
// (mouse, keys, wheel, touch, drag and drop, shortcuts, context menus) are discarded, and
// is_busy() is true so that a window can refuse to close.
void run_off_gui_thread(const std::function<void()> &work);

bool is_busy();

// Sets the application's wait cursor and restores it on every way out.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

}  // namespace ui
