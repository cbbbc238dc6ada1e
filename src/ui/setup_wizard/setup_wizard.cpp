/*
 * Leads the user through a row of setup pages and decides beforehand whether that is needed at
 * all. The constructor picks the pages from the stored settings, puts them in a stack and
 * activates the first. From then on the current index drives everything: Next commits the page and
 * moves on or accepts, Back moves without committing, and page signals refresh the buttons. Every
 * way out, the destructor included, first stops the downloads of all pages.
 */
#include "ui/setup_wizard/setup_wizard.h"

#include "config/settings_keys.h"
#include "core/i18n.h"
#include "ui/app/guarded.h"
#include "ui/prompter/prompter.h"
#include "ui/setup_wizard/download_runner.h"
#include "ui/setup_wizard/steps/finish.h"
#include "ui/setup_wizard/steps/languages.h"
#include "ui/setup_wizard/steps/ner_models.h"
#include "ui/setup_wizard/steps/ocr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ui {

namespace {
namespace keys = config::settings_keys;
using core::t;

// Shared by build_steps() and needs_wizard(), so that the wizard is not called for over OCR and
// then built without its page.
bool ocr_page_needed(const QSettings &settings) {
    return ocr_runtime_missing() && !keys::value(settings, keys::OCR_SKIPPED).toBool();
}
}  // namespace

SetupWizard::SetupWizard(QWidget *parent, bool force_language_step) : QDialog(parent) {
    setWindowTitle(t(QStringLiteral("wizard.title")));
    setModal(true);
    setMinimumSize(540, 440);
    // The order matters: build_ui() stacks the pages made here, and activate_step() uses the
    // stack, the buttons and the step bar.
    build_steps(force_language_step);
    build_ui();
    activate_step(0);
}

// Runs while the pages still exist; as child widgets they are deleted later, by the base class
// destructor.
SetupWizard::~SetupWizard() { stop_downloads(); }

void SetupWizard::build_steps(bool force_language_step) {
    const QSettings settings;
    // Keeps steps_ and step_titles_ parallel, one title per page at the same index. The pages have
    // no parent yet; the stack takes them over in build_ui().
    auto add = [this](SetupStep *step, const char *title_key) {
        steps_.append(step);
        step_titles_.append(t(QString::fromLatin1(title_key)));
        // Both signals lead to update_nav(), which asks the current page for its state, so a
        // signal from a page in the background does no harm.
        connect(step, &SetupStep::step_complete, this, [this] { update_nav(); });
        connect(step, &SetupStep::busy_changed, this, [this] { update_nav(); });
    };
    // Tests whether the key is stored, not what it holds: an empty stored list also counts as a
    // choice already made.
    if (!settings.contains(keys::WORKING_LANGUAGES.name()) || force_language_step)
        add(new LanguagesStep, "wizard.step.languages");
    if (ocr_page_needed(settings))
        add(new OcrStep, "wizard.step.ocr");
    add(new NerModelsStep, "wizard.step.ner");
    add(new FinishStep, "wizard.step.finish");
}

void SetupWizard::build_ui() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    step_bar_ = new QLabel;
    step_bar_->setAlignment(Qt::AlignCenter);
    step_bar_->setContentsMargins(16, 12, 16, 12);
    step_bar_->setObjectName(QStringLiteral("wizardStepBar"));
    layout->addWidget(step_bar_);
    stack_ = new QStackedWidget;
    for (SetupStep *step : steps_)
        stack_->addWidget(step);
    layout->addWidget(stack_, 1);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 16);
    back_btn_ = new QPushButton(t(QStringLiteral("wizard.btn.back")));
    back_btn_->setObjectName(QStringLiteral("wizard_back_btn"));
    connect(back_btn_, &QPushButton::clicked, this, guarded([this] { go_back(); }));
    footer->addWidget(back_btn_);
    footer->addStretch();
    next_btn_ = new QPushButton(t(QStringLiteral("wizard.btn.next")));
    next_btn_->setObjectName(QStringLiteral("wizard_next_btn"));
    next_btn_->setProperty("role", QStringLiteral("primary"));
    next_btn_->setDefault(true);  // Enter moves on from every step
    connect(next_btn_, &QPushButton::clicked, this, guarded([this] { go_next(); }));
    footer->addWidget(next_btn_);
    layout->addLayout(footer);
}

void SetupWizard::activate_step(int index) {
    // Set first, because activate() may signal at once and update_nav() must then look at the new
    // page. The buttons are refreshed after activate(), so they reflect the state it leaves
    // behind. A page is activated each time it is entered, also through Back.
    current_idx_ = index;
    stack_->setCurrentIndex(index);
    steps_[index]->activate();
    update_nav();
    update_step_bar();
}

void SetupWizard::update_step_bar() {
    QStringList parts;
    for (int i = 0; i < step_titles_.size(); ++i) {
        // With four pages and index 1, the first title gets a check mark, the second an arrow, and
        // the last two stay plain.
        if (i < current_idx_)
            parts.append(QStringLiteral("\u2713 ") + step_titles_[i]);
        else if (i == current_idx_)
            parts.append(QStringLiteral("\u25B6 ") + step_titles_[i]);
        else
            parts.append(step_titles_[i]);
    }
    step_bar_->setText(parts.join(QStringLiteral("   \u00B7   ")));
}

// Back waits while the page downloads: coming back would otherwise start a second run.
void SetupWizard::update_nav() {
    const SetupStep *current = steps_[current_idx_];
    back_btn_->setEnabled(current_idx_ > 0 && !current->is_busy());
    // The finish page is always added, so the list is not empty and the last index is at least 1.
    const bool last = current_idx_ == steps_.size() - 1;
    next_btn_->setText(t(last ? QStringLiteral("wizard.btn.finish")
                              : QStringLiteral("wizard.btn.next")));
    next_btn_->setEnabled(current->is_complete());
}

void SetupWizard::go_next() {
    // The page stores its choices before the next one is activated, so that the next page can
    // build on them.
    steps_[current_idx_]->commit();
    if (current_idx_ == steps_.size() - 1)
        accept();
    else
        activate_step(current_idx_ + 1);
}

void SetupWizard::go_back() {
    // Repeats the conditions of the Back button, so the rule holds however this is called.
    if (current_idx_ > 0 && !steps_[current_idx_]->is_busy())
        activate_step(current_idx_ - 1);
}

void SetupWizard::stop_downloads() {
    // Goes through all pages, not just the current one, since a page already left may still have a
    // run. It can happen twice, on closing and again in the destructor.
    for (SetupStep *step : steps_)
        step->stop();
}

void SetupWizard::accept() {
    stop_downloads();
    QDialog::accept();
}

void SetupWizard::reject() {
    // Escape and the window's close button also end up here, as QDialog routes both to reject().
    // Returning without the base call keeps the wizard open.
    if (steps_[current_idx_]->is_busy()) {
        prompter().warning(
            this, t(QStringLiteral("wizard.download_running_title")),
            t(QStringLiteral("wizard.download_running")));
        return;
    }
    stop_downloads();
    QDialog::reject();
}

bool SetupWizard::needs_wizard() {
    // The checks that only read come first; the task list, whose building can change stored
    // variants, is built only when both of them pass.
    const QSettings settings;
    if (!settings.contains(keys::WORKING_LANGUAGES.name()))
        return true;
    if (ocr_page_needed(settings))
        return true;
    return !build_setup_tasks().isEmpty();
}

}  // namespace ui
