// The session's forced words, the selected originals and the permanent exclusions added from
// the viewer.

#include "ui/mapping_viewer/mapping_viewer.h"

#include "config/settings_keys.h"
#include "core/i18n.h"
#include "ui/preferences/pages/exclusions.h"
#include "ui/prompter/prompter.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>

namespace ui {

namespace keys = config::settings_keys;

namespace {

// Counted from zero, so this is the third column of the table. It must follow any change in the
// column order, because the selection is turned into words through it.
constexpr int ORIGINAL_COLUMN = 2;

QString t(const char *key, const base::FormatArgs &args = {}) {
    return core::t(QString::fromLatin1(key), args);
}

base::FormatArgs word_arg(const QString &word) { return {{QStringLiteral("word"), word}}; }
// The cast gives the formatter a qlonglong whatever width qsizetype has on the platform.
base::FormatArgs count_arg(qsizetype count) {
    return {{QStringLiteral("count"), static_cast<qlonglong>(count)}};
}

}  // namespace

// Adds a word to this viewer's own set and leaves the settings alone. The word is trimmed before
// the duplicate check, so " Anna " and "Anna" count as one, while case still matters.
void MappingViewer::_on_add_forced_word() {
    const QString word = forced_input_->text().trimmed();
    if (word.isEmpty()) {
        prompter().warning(this, t("msg.error"), t("msg.cannot_be_empty"));
        return;
    }
    if (forced_words_.contains(word)) {
        prompter().information(this, t("msg.warning"), t("mapping.already_temp_list", word_arg(word)));
        return;
    }
    // The input is cleared on success alone; after a duplicate notice the text stays there to be
    // corrected.
    forced_words_.insert(word);
    forced_input_->clear();
    prompter().information(this, t("mapping.word_added_title"),
                           t("mapping.word_added_msg", word_arg(word)));
}

// Collects the texts of the original column for the fully selected rows, trimmed, without blanks
// or repeats. Rows holding "Anna", "Anna " and "Bob" give two words, in the order the selection
// model reports the rows.
QStringList MappingViewer::_get_selected_originals() const {
    QStringList originals;
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    for (const QModelIndex &index : rows) {
        const QTableWidgetItem *item = table_->item(index.row(), ORIGINAL_COLUMN);
        // A cell that was never given an item yields null, so such a row is passed over.
        if (!item)
            continue;
        const QString text = item->text().trimmed();
        if (!text.isEmpty() && !originals.contains(text))
            originals.append(text);
    }
    return originals;
}

// The first word in the selection model's order, which need not be the topmost row; nothing when
// no usable row is selected.
std::optional<QString> MappingViewer::_get_selected_original() const {
    const QStringList originals = _get_selected_originals();
    if (originals.isEmpty())
        return std::nullopt;
    return originals.first();
}

void MappingViewer::show_table_context_menu(const QPoint &pos) {
    // The menu lives on the stack and exec() blocks until it closes, so both action pointers stay
    // valid for the comparisons below.
    QMenu menu(this);
    QAction *selected = menu.addAction(t("mapping.exclude_permanent_selected"));
    selected->setEnabled(!_get_selected_originals().isEmpty());
    QAction *custom = menu.addAction(t("mapping.add_custom_permanent"));
    // The position is taken as viewport coordinates and mapped to the screen, which exec()
    // expects. Dismissing the menu returns null, which matches neither action.
    QAction *chosen = menu.exec(table_->viewport()->mapToGlobal(pos));
    if (chosen == selected)
        _on_add_selected_to_permanent_exclusions();
    else if (chosen == custom)
        _on_add_custom_permanent_exclusion();
}

QSet<QString> MappingViewer::_load_permanent_exclusions() {
    return ExclusionsPage::get_permanent_exclusions();
}

// A set has no order, so the words are sorted first; that keeps the stored list stable from one
// save to the next. store_words() replaces the whole list, so callers must pass the complete set
// and not just the additions.
void MappingViewer::_save_permanent_exclusions(const QSet<QString> &exclusions) {
    QStringList sorted(exclusions.begin(), exclusions.end());
    sort_words(sorted);
    store_words(keys::PERMANENT_EXCLUSIONS.key, sorted);
}

// Loads the stored set, adds the selected words it lacks, saves and signals, then words the
// message by the counts. If every selected word is already stored, nothing is written and no
// signal goes out.
void MappingViewer::_on_add_selected_to_permanent_exclusions() {
    const QStringList selected = _get_selected_originals();
    if (selected.isEmpty()) {
        prompter().warning(this, t("msg.error"), t("mapping.select_row"));
        return;
    }
    // Read afresh at each call, since the preferences page writes the same key and a set kept from
    // earlier could undo its changes.
    QSet<QString> exclusions = _load_permanent_exclusions();
    QStringList to_add;
    for (const QString &word : selected) {
        if (!exclusions.contains(word))
            to_add.append(word);
    }
    // With five words selected and two of them already stored, to_add holds three and this is two.
    // The subtraction is exact because the selection has no repeats.
    const qsizetype already_present = selected.size() - to_add.size();
    if (to_add.isEmpty()) {
        prompter().information(this, t("msg.warning"),
                               selected.size() == 1
                                   ? t("mapping.already_permanent", word_arg(selected.first()))
                                   : t("mapping.already_permanent_plural"));
        return;
    }
    for (const QString &word : to_add)
        exclusions.insert(word);
    _save_permanent_exclusions(exclusions);
    // Emitted after the save, so a slot that reads the store again finds the new words.
    emit permanent_exclusions_changed();
    // One selected word that got this far must be the one just added, so it can be named; larger
    // selections get a summary by count.
    if (selected.size() == 1) {
        prompter().information(this, t("mapping.permanent_added_title"),
                               t("mapping.permanent_added_msg", word_arg(selected.first())));
        return;
    }
    QString summary = to_add.size() == 1
                          ? t("mapping.permanent_added_count_singular", count_arg(to_add.size()))
                          : t("mapping.permanent_added_count_plural", count_arg(to_add.size()));
    // For the five-word case the summary is the plural text for three added, a space, then the
    // plural text for two already present.
    if (already_present > 0) {
        summary += QLatin1Char(' ') +
                   (already_present == 1
                        ? t("mapping.already_present_singular", count_arg(already_present))
                        : t("mapping.already_present_plural", count_arg(already_present)));
    }
    prompter().information(this, t("mapping.permanent_updated_title"), summary);
}

// Asks for a word, offering the first selected original as the starting text, and stores it by the
// same load, insert, save and signal steps as the selection.
void MappingViewer::_on_add_custom_permanent_exclusion() {
    const std::optional<QString> entered =
        prompter().text_input(this, t("mapping.custom_exclusion_title"),
                              t("mapping.custom_exclusion_prompt"),
                              _get_selected_original().value_or(QString()));
    // No value ends the action silently, unlike an entered text that is blank after trimming,
    // which gets a warning.
    if (!entered)
        return;
    const QString word = entered->trimmed();
    if (word.isEmpty()) {
        prompter().warning(this, t("msg.error"), t("mapping.empty_text"));
        return;
    }
    QSet<QString> exclusions = _load_permanent_exclusions();
    if (exclusions.contains(word)) {
        prompter().information(this, t("msg.warning"), t("mapping.already_permanent", word_arg(word)));
        return;
    }
    exclusions.insert(word);
    _save_permanent_exclusions(exclusions);
    emit permanent_exclusions_changed();
    prompter().information(this, t("mapping.permanent_added_title"),
                           t("mapping.permanent_added_msg", word_arg(word)));
}

}  // namespace ui
