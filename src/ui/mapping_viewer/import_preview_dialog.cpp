/*
 * Turns an import diff into a short summary with buttons, and records which action the user
 * settled on. The constructor stores the diff and build_ui() reads it once, so the counts stay as
 * they were at that moment. Both action buttons end in confirm(), which asks a second question and
 * closes the dialog only on Yes. The caller then reads the choice from action().
 */
#include "ui/mapping_viewer/import_preview_dialog.h"

#include "core/i18n.h"
#include "ui/app/guarded.h"
#include "ui/prompter/prompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace ui {

namespace {

QString t(const char *key, const base::FormatArgs &args = {}) {
    return core::t(QString::fromLatin1(key), args);
}

QLabel *count_line(const char *key, size_t count) {
    return new QLabel(t(key, {{QStringLiteral("count"), static_cast<qulonglong>(count)}}));
}

}  // namespace

ImportPreviewDialog::ImportPreviewDialog(core::mapping_transfer::ImportDiff diff, QWidget *parent)
    : QDialog(parent), diff_(std::move(diff)) {
    setWindowTitle(t("dialog.import_preview.title"));
    setMinimumWidth(480);
    build_ui();
}

void ImportPreviewDialog::build_ui() {
    auto *layout = new QVBoxLayout(this);
    // Duplicates alone do not count as something to import: with 12 duplicates, no new entries and
    // no conflicts, the dialog shows the nothing-new text and offers Cancel only.
    const bool nothing_new = diff_.new_.empty() && diff_.conflicts.empty();
    if (nothing_new) {
        layout->addWidget(new QLabel(t("dialog.import_preview.nothing_new")));
    } else {
        if (!diff_.new_.empty())
            layout->addWidget(count_line("dialog.import_preview.new", diff_.new_.size()));
        if (!diff_.duplicates.empty())
            layout->addWidget(count_line("dialog.import_preview.duplicates", diff_.duplicates.size()));
        if (!diff_.conflicts.empty())
            layout->addWidget(count_line("dialog.import_preview.conflicts", diff_.conflicts.size()));
    }
    layout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    if (!nothing_new) {
        auto *replace = new QPushButton(t("btn.replace_all"));
        replace->setObjectName(QStringLiteral("replace_all_btn"));
        connect(replace, &QPushButton::clicked, this, guarded([this] { _on_replace(); }));
        buttons->addWidget(replace);
        auto *merge = new QPushButton(t("btn.merge"));
        merge->setObjectName(QStringLiteral("merge_btn"));
        connect(merge, &QPushButton::clicked, this, guarded([this] { _on_merge(); }));
        buttons->addWidget(merge);
    }
    buttons->addStretch(1);
    auto *cancel = new QPushButton(t("btn.cancel"));
    cancel->setObjectName(QStringLiteral("cancel_btn"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

void ImportPreviewDialog::confirm(const char *question_key, const char *action) {
    // Any answer but Yes returns to the open dialog with action_ still empty, so the user can pick
    // the other button or cancel.
    if (prompter().question(this, t("msg.confirm_title"), t(question_key)) != QMessageBox::Yes)
        return;
    // Set before accept(), whose signals may lead a receiver straight to action().
    action_ = QString::fromLatin1(action);
    accept();
}

void ImportPreviewDialog::_on_replace() { confirm("dialog.import_preview.confirm_replace", REPLACE); }

void ImportPreviewDialog::_on_merge() { confirm("dialog.import_preview.confirm_merge", MERGE); }

}  // namespace ui
