// The setup wizard's pages on a first start (languages, OCR, downloads under way, done), its
// downloads page after a download failed for want of a network, and the start-up's
// pending-downloads dialog. The OCR installation is scripted, so the OCR page shows whatever
// engine this machine has; the progress shown is set on the widgets, and the one download tried
// goes to a closed port of this machine.

#include "screen_registry.h"

#include "config/settings.h"
#include "core/i18n.h"
#include "core/models/downloads_internal.h"
#include "core/models/models_manager.h"
#include "ui/prompter/prompter.h"
#include "ui/setup_wizard/download_runner_internal.h"
#include "ui/setup_wizard/pending_downloads.h"
#include "ui/setup_wizard/setup_wizard.h"
#include "ui/setup_wizard/steps/setup_step.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>

namespace {

namespace internal = ui::download_runner_internal;

// A first start: nothing stored, no OCR engine, the portable one downloadable.
void first_start() {
    QSettings().clear();
    QDir(core::models::user_models_dir()).removeRecursively();
    internal::OcrInstallation &ocr = internal::ocr_installation();
    ocr = internal::OcrInstallation::defaults();
    ocr.runtime_installed = [] { return false; };
    ocr.bundle = [] {
        return core::models::TesseractBundle{"5.5.0", "https://example.invalid/tesseract.zip", 60,
                                             QStringLiteral("00")};
    };
}

// What the running downloads show half-way through the Italian model.
void show_progress(QWidget *page, const char *status, const char *detail, const char *overall) {
    page->findChild<QLabel *>(QString::fromLatin1(status))
        ->setText(core::t(QStringLiteral("label.in_progress"),
                          {{"name", QStringLiteral("Modello linguistico it_core_news_lg")}}));
    page->findChild<QProgressBar *>(QString::fromLatin1(detail))->setValue(42);
    page->findChild<QProgressBar *>(QString::fromLatin1(overall))->setValue(37);
}

std::unique_ptr<QWidget> wizard_at(int page) {
    first_start();
    auto wizard = std::make_unique<ui::SetupWizard>();
    auto *next = wizard->findChild<QPushButton *>(QStringLiteral("wizard_next_btn"));
    if (page >= 1)
        next->click();  // the default working language
    if (page >= 2) {
        wizard->steps()[1]->findChild<QPushButton *>(QStringLiteral("ocr_skip_btn"))->click();
        QSettings().setValue(QStringLiteral("languages/working"), QStringList{"it"});
        // Nothing is downloaded here: the Italian model counts as installed while the page is
        // entered, and the page is then dressed as a run under way.
        const QString model = QDir(core::models::user_models_dir()).filePath("it_core_news_lg");
        QDir().mkpath(model);
        QFile(model + "/config.cfg").open(QIODevice::WriteOnly);
        next->click();
        QDir(model).removeRecursively();
    }
    if (page == 2) {
        QWidget *downloads = wizard->steps()[2];
        const QStringList hidden{"download_no_tasks", "download_retry_btn", "download_manual_hint"};
        for (QWidget *child : downloads->findChildren<QWidget *>())
            child->setVisible(!hidden.contains(child->objectName()));
        show_progress(downloads, "download_status", "download_detail_bar", "download_overall_bar");
        next->setEnabled(false);
        wizard->findChild<QPushButton *>(QStringLiteral("wizard_back_btn"))->setEnabled(false);
    }
    if (page == 3)
        next->click();
    return wizard;
}

// Keeps the failure box from showing: the page behind it is the screen.
class SilentPrompter : public ui::QtPrompter {
public:
    QMessageBox::StandardButton message(QWidget *, Kind, const QString &, const QString &,
                                        QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton) override {
        return QMessageBox::Ok;
    }
};

// A later start without a network: the languages are stored, so the downloads page comes
// first and its download fails.
std::unique_ptr<QWidget> wizard_after_failed_download() {
    first_start();
    QSettings().setValue(QStringLiteral("languages/working"), QStringList{"it"});
    QSettings().setValue(QStringLiteral("ocr/skipped"), true);
    qputenv("SPACY_IT_MODEL_URL", "http://127.0.0.1:9/it_core_news_lg-3.7.0-py3-none-any.whl");
    config::reload_config();
    auto &timing = core::models::downloads_internal::download_timing();
    const auto waits = timing.waits;
    timing.waits.clear();
    std::unique_ptr<ui::Prompter> previous =
        ui::set_prompter(std::make_unique<SilentPrompter>());
    auto wizard = std::make_unique<ui::SetupWizard>();
    QElapsedTimer waited;
    waited.start();
    while (wizard->steps()[0]->is_busy() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ui::set_prompter(std::move(previous));
    timing.waits = waits;
    qunsetenv("SPACY_IT_MODEL_URL");
    config::reload_config();
    return wizard;
}

std::unique_ptr<QWidget> pending_downloads() {
    const ui::InstallFn none = [](const core::ProgressCallback &, const core::CancelEvent &) {};
    auto dialog = std::make_unique<ui::PendingDownloadsDialog>(
        QList<ui::SetupTask>{{"Modello linguistico it_core_news_lg", 540, none},
                             {"OCR lingua: Italiano", 2.6, none}});
    show_progress(dialog.get(), "pending_status", "pending_task_bar", "pending_overall_bar");
    return dialog;
}

const bool registered = screenshots::add_screens({
    {"setup-wizard-languages", [] { return wizard_at(0); }, QSize(640, 520), true},
    {"setup-wizard-ocr", [] { return wizard_at(1); }, QSize(640, 520), true},
    {"setup-wizard-downloads", [] { return wizard_at(2); }, QSize(640, 520), true},
    {"setup-wizard-done", [] { return wizard_at(3); }, QSize(640, 520), true},
    {"setup-wizard-download-failed", wizard_after_failed_download, QSize(640, 520), true},
    {"pending-downloads", pending_downloads, {}},
});

}  // namespace
