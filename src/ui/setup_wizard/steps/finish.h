#pragma once

#include "ui/setup_wizard/steps/setup_step.h"

namespace ui {

// The closing page; complete from the start.
class FinishStep : public SetupStep {
    Q_OBJECT
public:
    explicit FinishStep(QWidget *parent = nullptr);
};

}  // namespace ui
