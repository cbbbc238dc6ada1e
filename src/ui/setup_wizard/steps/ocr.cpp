/*
 * Offers the ways to read text in images and records which one was taken. The button handlers all
 * end in choose(), which sets choice_ and emits step_complete(); a manual path gets there only
 * after the file has answered as the OCR engine. A manual path and a skip are written to the
 * settings at once rather than in commit(), while a download is only noted in choice_.
 */
#include "ui/setup_wizard/steps/ocr.h"

#include "config/settings_keys.h"
#include "core/documents/readers/ocr_reader.h"
#include "core/i18n.h"
#include "ui/app/guarded.h"
#include "ui/prompter/prompter.h"
#include "ui/setup_wizard/download_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace ui {

namespace {
namespace keys = config::settings_keys;
using core::t;
}  // namespace

OcrStep::OcrStep(QWidget *parent) : SetupStep(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(16);
    auto *description = new QLabel(t(QStringLiteral("dialog.tesseract.desc")));
    description->setWordWrap(true);
    description->setTextFormat(Qt::RichText);
    layout->addWidget(description);

    // Where the runtime cannot be downloaded the button is not created and download_btn_ stays
    // null.
    if (ocr_runtime_downloadable()) {
        download_btn_ = new QPushButton(t(QStringLiteral("btn.download_portable")));
        download_btn_->setObjectName(QStringLiteral("ocr_download_btn"));
        download_btn_->setProperty("role", QStringLiteral("primary"));
        connect(download_btn_, &QPushButton::clicked, this, guarded([this] { on_download(); }));
        layout->addWidget(download_btn_);
    }
    auto *manual = new QPushButton(t(QStringLiteral("btn.manual_path")));
    manual->setObjectName(QStringLiteral("ocr_manual_btn"));
    connect(manual, &QPushButton::clicked, this, guarded([this] { on_manual(); }));
    layout->addWidget(manual);
    layout->addStretch(0);
    auto *skip = new QPushButton(t(QStringLiteral("btn.continue_without_ocr")));
    skip->setObjectName(QStringLiteral("ocr_skip_btn"));
    connect(skip, &QPushButton::clicked, this, guarded([this] { on_skip(); }));
    layout->addWidget(skip);
}

// A choice other than skipping takes back a skip made earlier on this visit.
void OcrStep::choose(const QString &choice) {
    // For example, skip followed by download removes the stored key, clears the flag and leaves
    // choice_ at "download". A skip stored before this page was created is not touched, because
    // stored_skip_ starts false.
    if (choice != QLatin1String("skip") && stored_skip_) {
        QSettings settings;
        settings.remove(keys::OCR_SKIPPED.name());
        settings.sync();
        stored_skip_ = false;
    }
    choice_ = choice;
    emit step_complete();
}

void OcrStep::on_download() { choose(QStringLiteral("download")); }

void OcrStep::on_manual() {
    const QString path =
        prompter().open_file_name(this, t(QStringLiteral("dialog.tesseract.file_dialog")), {}, {});
    // An empty path means that no file was picked; settings and choice stay as they are.
    if (path.isEmpty())
        return;
    // isFile() is false for a folder as well as for a missing path. Nothing has been stored at
    // this point, so there is nothing to undo.
    if (!QFileInfo(path).isFile()) {
        prompter().warning(this, t(QStringLiteral("msg.warning")),
                           t(QStringLiteral("msg.tesseract_not_found"), {{"path", path}}));
        return;
    }
    QSettings settings;
    // On Windows "C:/ocr/tesseract.exe" is stored with backslashes; on other platforms the path is
    // unchanged.
    settings.setValue(keys::OCR_TESSERACT_CMD.name(), QDir::toNativeSeparators(path));
    settings.sync();
    // The file counts only when it runs as the OCR engine, not merely because it exists.
    if (core::documents::readers::answers_as_tesseract(path)) {
        choose(QStringLiteral("configured"));
        return;
    }
    prompter().warning(this, t(QStringLiteral("msg.tesseract_invalid_title")),
                       t(QStringLiteral("msg.tesseract_invalid")));
    // Takes back the path written above, so that a file which failed the test does not stay
    // configured. choice_ is not changed, so the step is as complete as it was before.
    settings.remove(keys::OCR_TESSERACT_CMD.name());
    settings.sync();
}

void OcrStep::on_skip() {
    QSettings settings;
    settings.setValue(keys::OCR_SKIPPED.name(), true);
    settings.sync();
    stored_skip_ = true;
    choose(QStringLiteral("skip"));
}

}  // namespace ui
