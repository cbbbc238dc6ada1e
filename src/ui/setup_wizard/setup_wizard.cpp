#include "ui/setup_wizard/setup_wizard.h"

namespace ui {

SetupWizard::SetupWizard(QWidget *parent, bool) : QDialog(parent) {}

bool SetupWizard::needs_wizard() { return false; }

bool run_pending_downloads(QWidget *) { return true; }

}  // namespace ui
