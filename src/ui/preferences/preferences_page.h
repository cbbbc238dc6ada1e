#pragma once

// The protocol of a page of the preferences dialog: it reads its stored values when it is built
// and, on OK, stages what it wants stored.

#include <QWidget>

namespace ui {

class PreferencesStage;

class PreferencesPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Puts the stored values into the controls.
    virtual void load() = 0;
    // Stages the page's values; false refuses them, after the page told the user why. Writes
    // nothing itself.
    virtual bool save(PreferencesStage &stage) = 0;
};

}  // namespace ui
