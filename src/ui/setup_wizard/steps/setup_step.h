#pragma once

// A page of the setup wizard. The wizard calls activate() each time the page is shown, enables
// Next from is_complete(), calls commit() when Next is pressed, and asks again whenever the page
// emits step_complete().

#include <QWidget>

namespace ui {

class SetupStep : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void activate() {}
    virtual bool is_complete() const { return true; }
    virtual void commit() {}
    // Whether the page's download is running: Back and closing wait for it.
    virtual bool is_busy() const { return false; }
    // Cancels the page's download and waits until it has ended.
    virtual void stop() {}

signals:
    void step_complete();
    // is_busy() changed.
    void busy_changed();
};

}  // namespace ui
