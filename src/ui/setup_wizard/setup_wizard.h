#pragma once

// The first-run setup as the start-up sequence calls it. Until its steps exist it asks for
// nothing: the NER models are installed by hand (README).

#include <QDialog>

namespace ui {

class SetupWizard : public QDialog {
    Q_OBJECT
public:
    explicit SetupWizard(QWidget *parent = nullptr, bool force_language_step = false);

    static bool needs_wizard();
};

// The downloads the setup left pending; true when nothing is left to do.
bool run_pending_downloads(QWidget *parent);

}  // namespace ui
