#pragma once

// The working languages: one box per catalogue language with its download size (NER model and
// OCR data) and whether its model is installed. Stored on Next, in catalogue order.

#include "ui/setup_wizard/steps/setup_step.h"

#include <QList>
#include <QPair>

class QCheckBox;

namespace ui {

class LanguagesStep : public SetupStep {
    Q_OBJECT
public:
    explicit LanguagesStep(QWidget *parent = nullptr);

    bool is_complete() const override;
    // Stores the checked codes under languages/working; with none checked, stores nothing.
    void commit() override;

    // (code, box) in catalogue order.
    const QList<QPair<QString, QCheckBox *>> &language_checkboxes() const {
        return language_checkboxes_;
    }

private:
    void build_ui();
    void load_defaults();

    QList<QPair<QString, QCheckBox *>> language_checkboxes_;
};

// "<name> (~<total> MB) — <status>": the total with no decimals, a half rounded to even.
QString language_box_text(const QString &name, double total_mb, const QString &status);

}  // namespace ui
