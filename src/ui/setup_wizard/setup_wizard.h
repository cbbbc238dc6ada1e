#pragma once

// The setup wizard: chooses the working languages and how OCR is provided, downloads what is
// missing and ends on a closing page. The pages present are decided once, when it is built.

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace ui {

class SetupStep;

class SetupWizard : public QDialog {
    Q_OBJECT
public:
    // `force_language_step` shows the languages page even when working languages are stored.
    explicit SetupWizard(QWidget *parent = nullptr, bool force_language_step = false);
    ~SetupWizard() override;

    // Whether the program is not ready: no working languages stored, no OCR engine and OCR not
    // skipped, or a setup task pending. Building the tasks may rewrite stored model variants.
    static bool needs_wizard();

    // Finish: a download still running on a page is cancelled and waited for.
    void accept() override;
    // Refused with a warning while the current page downloads; otherwise as accept() for the
    // downloads, then Rejected.
    void reject() override;

    const QList<SetupStep *> &steps() const { return steps_; }
    int current_index() const { return current_idx_; }

private:
    void build_steps(bool force_language_step);
    void build_ui();
    void activate_step(int index);
    void update_step_bar();
    void update_nav();
    void go_next();
    void go_back();
    void stop_downloads();

    QList<SetupStep *> steps_;
    QStringList step_titles_;
    int current_idx_ = 0;
    QLabel *step_bar_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    QPushButton *back_btn_ = nullptr;
    QPushButton *next_btn_ = nullptr;
};

}  // namespace ui
