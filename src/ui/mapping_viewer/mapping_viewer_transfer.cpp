// Export of the session's mapping to a CSV or JSON file, and import with a preview of what the
// file would change.

#include "ui/mapping_viewer/mapping_viewer.h"

#include "base/errors.h"
#include "core/i18n.h"
#include "core/mapping_transfer/export_manager.h"
#include "core/mapping_transfer/import_manager.h"
#include "ui/mapping_viewer/import_preview_dialog.h"
#include "ui/prompter/prompter.h"

#include <QFileInfo>
#include <QStringList>

namespace ui {

namespace {

QString t(const char *key, const base::FormatArgs &args = {}) {
    return core::t(QString::fromLatin1(key), args);
}

// The dialogs expect one string with the filters joined by ";;", the separator Qt's file dialogs
// use. Export and import share it, so both offer the same types.
QString mapping_file_filter() {
    return QStringList{t("dialog.export.filter_csv"), t("dialog.export.filter_json"),
                       t("dialog.export.filter_all")}
        .join(QStringLiteral(";;"));
}

base::FormatArgs error_arg(const std::exception &error) {
    return {{QStringLiteral("error"), base::error_message(error)}};
}

}  // namespace

// Does nothing beyond a notice when there is no session or its mapping is empty, so no empty file
// is written from here.
void MappingViewer::_on_export() {
    if (!session_ || session_->mapping_count() == 0) {
        prompter().information(this, t("msg.info"), t("msg.export.empty_session"));
        return;
    }
    // Filled in by the save dialog with the filter the user picked; the format choice below needs
    // it next to the path.
    QString selected_filter;
    const QString path = prompter().save_file_name(this, t("dialog.export.title"), QString(),
                                                   mapping_file_filter(), &selected_filter);
    if (path.isEmpty())
        return;
    try {
        // Either sign is enough for JSON: the chosen filter's text or the file's suffix, both
        // compared in lower case. "map.JSON" saved under the all-files filter becomes JSON, while
        // "map.txt" under that same filter falls through to CSV, unless the filter's own text
        // mentions json.
        const bool json = selected_filter.toLower().contains(QLatin1String("json")) ||
                          QFileInfo(path).suffix().toLower() == QLatin1String("json");
        if (json)
            core::mapping_transfer::ExportManager::export_to_json(*session_, path);
        else
            core::mapping_transfer::ExportManager::export_to_csv(*session_, path);
        prompter().information(this, t("msg.info"),
                               t("msg.export.success", {{QStringLiteral("path"), path}}));
    } catch (const std::exception &error) {
        prompter().warning(this, t("msg.error"), t("msg.export.error", error_arg(error)));
    }
}

void MappingViewer::_on_import() {
    if (!session_) {
        prompter().warning(this, t("msg.error"), t("msg.session_not_initialized"));
        return;
    }
    const QString path = prompter().open_file_name(this, t("dialog.import_preview.title"),
                                                   QString(), mapping_file_filter());
    if (path.isEmpty())
        return;
    std::vector<core::mapping_transfer::MappingEntry> entries;
    // Parsing comes before any change to the session, so a file that makes parse() throw leaves
    // the mapping as it was.
    try {
        entries = core::mapping_transfer::ImportManager::parse(path);
    } catch (const std::exception &error) {
        prompter().warning(this, t("msg.error"), t("msg.import.error", error_arg(error)));
        return;
    }
    // The diff is taken against the session as it stands now; the preview shows it and a merge
    // applies its new entries.
    const core::mapping_transfer::ImportDiff diff =
        core::mapping_transfer::ImportManager::diff(entries, *session_);
    ImportPreviewDialog preview(diff, this);
    // Accepting is not enough: without a chosen action the optional is empty, and the dereference
    // below relies on this check.
    if (prompter().run_dialog(preview) != QDialog::Accepted || !preview.action())
        return;
    // Replace hands over all parsed entries, while any other action merges just the ones the diff
    // found to be new.
    if (*preview.action() == QLatin1String(ImportPreviewDialog::REPLACE))
        session_->replace_mappings(entries);
    else
        session_->merge_mappings(diff.new_);
    // The table is refilled before the signal, so a directly connected slot finds the viewer
    // already showing the imported mapping.
    refresh(session_);
    emit mapping_imported();
}

}  // namespace ui
