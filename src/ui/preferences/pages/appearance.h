#pragma once

// The appearance page: the theme preference, applied through the theme manager the moment a
// button is checked. Cancelling the dialog keeps it; OK has nothing to store.

#include "ui/preferences/preferences_page.h"

class QButtonGroup;
class QRadioButton;

namespace ui {

class AppearancePage : public PreferencesPage {
    Q_OBJECT
public:
    explicit AppearancePage(QWidget *parent = nullptr);

    // Checks the button of the preference in force without applying anything.
    void load() override;
    bool save(PreferencesStage &) override { return true; }

    QRadioButton *auto_radio() const { return auto_radio_; }
    QRadioButton *light_radio() const { return light_radio_; }
    QRadioButton *dark_radio() const { return dark_radio_; }

private:
    void build_ui();

    QRadioButton *auto_radio_ = nullptr;
    QRadioButton *light_radio_ = nullptr;
    QRadioButton *dark_radio_ = nullptr;
    QButtonGroup *group_ = nullptr;
};

}  // namespace ui
