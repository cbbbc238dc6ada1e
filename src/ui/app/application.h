#pragma once

// The desktop program's application object. A failure that escapes an event handler reaches
// `notify`, which hands it to the crash report and its box and returns to the event loop.

#include <QApplication>

namespace ui {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

}  // namespace ui
