#pragma once

// How text in images is read: the portable OCR runtime (downloaded by the next page), an engine
// the user picks, or not at all. Complete once a choice succeeded.

#include "ui/setup_wizard/steps/setup_step.h"

#include <QString>

class QPushButton;

namespace ui {

class OcrStep : public SetupStep {
    Q_OBJECT
public:
    explicit OcrStep(QWidget *parent = nullptr);

    bool is_complete() const override { return !choice_.isEmpty(); }
    // "", "download", "configured" or "skip".
    const QString &choice() const { return choice_; }

private:
    void on_download();
    void on_manual();
    void on_skip();
    void choose(const QString &choice);

    QString choice_;
    QPushButton *download_btn_ = nullptr;
    bool stored_skip_ = false;  // this visit stored ocr/skipped
};

}  // namespace ui
