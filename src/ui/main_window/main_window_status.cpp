/*
 * Keeps the status footer, the deanonymize button and the mapping views in step with the current
 * session, and reports document warnings. _update_status and _refresh_mapping_views read session_
 * without checking it, so a session must be installed before they run. Callers that change the
 * mappings use them to bring the display up to date.
 */
#include "ui/main_window/main_window.h"

#include "base/text.h"
#include "config/settings_keys.h"
#include "core/anonymization/entity_catalogue.h"
#include "core/i18n.h"
#include "core/models/language_manager.h"
#include "ui/components/status_footer.h"
#include "ui/mapping_viewer/mapping_viewer.h"
#include "ui/prompter/prompter.h"

#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>

#include <array>
#include <vector>

namespace ui {

using core::t;
namespace keys = config::settings_keys;

// Needs a session already, because the footer is filled at once through _update_status.
void MainWindow::_build_status() {
    status_footer_ = new components::StatusFooter;
    status_footer_->setObjectName(QStringLiteral("status_footer"));
    // Without stretch: the status bar shows its timed messages in the width that its permanent
    // widgets leave.
    statusBar()->addPermanentWidget(status_footer_);
    _update_status();
}

void MainWindow::_update_status() {
    status_footer_->set_session(session_->id(), static_cast<int>(session_->mapping_count()));
    // An empty override means automatic detection, shown as the default language.
    QString language = keys::value(QSettings(), keys::NER_LANGUAGE_OVERRIDE).toString();
    if (language.isEmpty())
        language = QStringLiteral("it");
    QString engine;
    try {
        // Without a selected variant the engine stays empty and the footer gets only the language.
        if (const auto variant = core::models::get_selected_variant(language))
            engine = variant->variant_key == u"trf" ? QStringLiteral("trf (HF)")
                                                    : variant->variant_key;
    } catch (const std::exception &) {
        // Only the engine label depends on the lookup.
        engine.clear();
    }
    status_footer_->set_ner_lang(language, engine);
    _update_deanon_button_state();
}

void MainWindow::_update_deanon_button_state() {
    // _update_status may run before the button has been created.
    if (!deanon_btn_)
        return;
    const bool has_mappings = session_->mapping_count() > 0;
    deanon_btn_->setEnabled(has_mappings);
    deanon_btn_->setToolTip(has_mappings ? QString() : t(QStringLiteral("msg.mapping_absent")));
}

void MainWindow::_refresh_mapping_views() {
    mapping_viewer_->refresh(session_);
    _refresh_deanon_mapping_table();
    _update_anon_stack();
}

// Shows one row for each original text, with the first mapping found. If the same original has
// aliases A1 and A2 in that order, only A1 appears, so the table can have fewer rows than the
// mapping count in the footer.
void MainWindow::_refresh_deanon_mapping_table() {
    // Dropping the rows also deletes their items, since the table owns them.
    deanon_mapping_table_->setRowCount(0);
    std::vector<const core::anonymization::Mapping *> rows;
    QSet<QString> shown;
    for (const core::anonymization::Mapping &mapping : session_->iter_mappings()) {
        if (shown.contains(mapping.original))
            continue;
        shown.insert(mapping.original);
        rows.push_back(&mapping);
    }
    // All rows at once: inserting them one by one lays the table out again each time.
    deanon_mapping_table_->setUpdatesEnabled(false);
    deanon_mapping_table_->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const core::anonymization::Mapping &mapping = *rows[static_cast<size_t>(row)];
        auto *type =
            new QTableWidgetItem(core::anonymization::get_entity_label(mapping.entity_type));
        // The cell displays a label, so the raw entity type is kept as item data for code that
        // needs the key.
        type->setData(Qt::UserRole, mapping.entity_type);
        type->setToolTip(mapping.entity_type);
        type->setTextAlignment(Qt::AlignCenter);
        // setItem hands the new item over to the table, so nothing here deletes it.
        deanon_mapping_table_->setItem(row, 0, type);
        deanon_mapping_table_->setItem(row, 1, new QTableWidgetItem(mapping.original));
        deanon_mapping_table_->setItem(row, 2, new QTableWidgetItem(mapping.alias));
    }
    deanon_mapping_table_->setUpdatesEnabled(true);
}

// The first non-blank warning always reaches the status bar. The dialog listing all of them opens
// only when at least one looks like an error and the set differs from the one shown last.
void MainWindow::_show_document_warnings(const QStringList &warnings, const QString &title) {
    QStringList normalised;
    for (const QString &warning : warnings) {
        const QString stripped = base::text::strip(warning);
        if (!stripped.isEmpty())
            normalised.append(stripped);
    }
    if (normalised.isEmpty())
        return;
    statusBar()->showMessage(QStringLiteral("\u26A0 ") + normalised.front(), 8000);

    // Matched as substrings of the lowercased warning, so entries must be lowercase: "Import
    // FAILED" matches "failed" and opens the dialog, while "2 pages skipped" stays in the status
    // bar.
    static const std::array<const char *, 6> error_keywords{
        "errore", "fallito", "non riuscito", "impossibile", "failed", "error"};
    const bool is_error_set =
        std::any_of(normalised.begin(), normalised.end(), [](const QString &warning) {
            const QString lowered = warning.toLower();
            return std::any_of(error_keywords.begin(), error_keywords.end(),
                               [&lowered](const char *keyword) {
                                   return lowered.contains(QLatin1String(keyword));
                               });
        });
    if (!is_error_set)
        return;
    // Covers the whole list in order, so an added, missing or reordered warning counts as new.
    // Only the last set is remembered: showing A, then B, then A again opens three dialogs.
    const QString fingerprint = normalised.join(u'\n');
    if (last_warning_fingerprint_ == fingerprint)
        return;
    last_warning_fingerprint_ = fingerprint;
    QStringList lines;
    for (const QString &warning : normalised)
        lines.append(QStringLiteral("- ") + warning);
    prompter().information(this, title, lines.join(u'\n'));
}

}  // namespace ui
