/*
 * Builds the mapping table with its controls, fills it from a session and carries alias edits back
 * into that session. refresh() takes the session, has the category grid rebuilt and writes one row
 * per original through fill_row(). Edits and ticks by the user arrive in on_item_changed(), which
 * passes ticks on to on_exclusion_changed() and checks a new alias before the session stores it.
 * The table reports changes made by code as well, so such writes run with refreshing_ set and the
 * handler ignores them. Hidden values under Qt::UserRole hold the raw entity type and the last
 * alias shown as stored.
 */
#include "ui/mapping_viewer/mapping_viewer.h"

#include "base/errors.h"
#include "base/text.h"
#include "core/anonymization/entity_catalogue.h"
#include "core/i18n.h"
#include "ui/app/guarded.h"
#include "ui/mapping_viewer/centred_check_delegate.h"
#include "ui/prompter/prompter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>
#include <utility>
#include <vector>

namespace ui {

namespace {

// These positions must match the order of the header labels in build_ui().
constexpr int EXCLUDE_COLUMN = 0;
constexpr int TYPE_COLUMN = 1;
constexpr int ORIGINAL_COLUMN = 2;
constexpr int ALIAS_COLUMN = 3;
// Shorter aliases match inside ordinary words when an answer is turned back.
constexpr qsizetype MIN_ALIAS_LENGTH = 3;

// An original of the session that `alias` equals or holds: such an alias would write that
// original into every anonymized text.
std::optional<QString> original_inside(const core::anonymization::Session &session,
                                       const QString &alias) {
    // The search is case-sensitive and stops at the first hit: with the original "Paul" in the
    // session, the alias "Paul2" yields "Paul", while "PAUL2" passes. Blank originals are skipped,
    // because every string contains the empty one.
    for (const core::anonymization::Mapping &mapping : session.iter_mappings()) {
        const QString original = mapping.original.trimmed();
        if (!original.isEmpty() && alias.contains(original))
            return original;
    }
    return std::nullopt;
}

QString t(const char *key, const base::FormatArgs &args = {}) {
    return core::t(QString::fromLatin1(key), args);
}

QTableWidgetItem *read_only_item(const QString &text) {
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

}  // namespace

MappingViewer::MappingViewer(QWidget *parent) : QWidget(parent) { build_ui(); }

void MappingViewer::build_ui() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(8);

    category_label_ = new QLabel(t("mapping.category_excl_label"));
    layout->addWidget(category_label_);
    // The grid's own widget, so that it can give up columns when it gets narrow.
    category_area_ = new QWidget;
    category_layout_ = new QGridLayout(category_area_);
    category_layout_->setContentsMargins(0, 0, 0, 0);
    category_layout_->setHorizontalSpacing(16);
    category_layout_->setVerticalSpacing(6);
    // Installing a filter does not hand over ownership; the viewer passed to the constructor
    // becomes the filter's parent and deletes it.
    category_area_->installEventFilter(new CategoryGridReflow(this));
    layout->addWidget(category_area_);

    layout->addWidget(new QLabel(t("mapping.forced_label")));
    auto *forced_row = new QHBoxLayout;
    forced_input_ = new QLineEdit;
    forced_input_->setPlaceholderText(t("mapping.forced_placeholder"));
    forced_row->addWidget(forced_input_);
    auto *add_forced = new QPushButton(t("btn.add"));
    connect(add_forced, &QPushButton::clicked, this, guarded([this] { _on_add_forced_word(); }));
    forced_row->addWidget(add_forced);
    layout->addLayout(forced_row);

    table_ = new QTableWidget(0, 4);
    table_->setHorizontalHeaderLabels({t("mapping.col.exclude"), t("mapping.col.type"),
                                       t("mapping.col.original"), t("mapping.col.alias")});
    table_->verticalHeader()->setVisible(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setAlternatingRowColors(false);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table_, &QTableWidget::customContextMenuRequested, this,
            guarded([this](const QPoint &pos) { show_table_context_menu(pos); }));
    // This fires for every item change, including those made by fill_row() and
    // show_stored_alias(); refreshing_ tells them apart from the user's.
    connect(table_, &QTableWidget::itemChanged, this,
            guarded([this](QTableWidgetItem *item) { on_item_changed(item); }));
    QHeaderView *header = table_->horizontalHeader();
    // The view does not take ownership of a delegate, so the table is given as its parent.
    table_->setItemDelegateForColumn(EXCLUDE_COLUMN, new CentredCheckDelegate(table_));
    header->setSectionResizeMode(EXCLUDE_COLUMN, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(TYPE_COLUMN, QHeaderView::Interactive);
    // Wide enough for the longer labels on one line; the user may resize it.
    header->resizeSection(TYPE_COLUMN, 190);
    header->setSectionResizeMode(ORIGINAL_COLUMN, QHeaderView::Stretch);
    header->setSectionResizeMode(ALIAS_COLUMN, QHeaderView::Stretch);
    layout->addWidget(table_);

    auto *buttons = new QHBoxLayout;
    exclude_selected_permanent_btn_ = new QPushButton(t("mapping.exclude_permanent_selected"));
    connect(exclude_selected_permanent_btn_, &QPushButton::clicked, this,
            guarded([this] { _on_add_selected_to_permanent_exclusions(); }));
    buttons->addWidget(exclude_selected_permanent_btn_);
    add_custom_permanent_btn_ = new QPushButton(t("mapping.add_custom_permanent"));
    connect(add_custom_permanent_btn_, &QPushButton::clicked, this,
            guarded([this] { _on_add_custom_permanent_exclusion(); }));
    buttons->addWidget(add_custom_permanent_btn_);
    buttons->addStretch(1);
    auto *export_btn = new QPushButton(t("btn.export_mappings"));
    connect(export_btn, &QPushButton::clicked, this, guarded([this] { _on_export(); }));
    buttons->addWidget(export_btn);
    auto *import_btn = new QPushButton(t("btn.import_mappings"));
    connect(import_btn, &QPushButton::clicked, this, guarded([this] { _on_import(); }));
    buttons->addWidget(import_btn);
    layout->addLayout(buttons);
}

void MappingViewer::refresh(std::shared_ptr<core::anonymization::Session> session) {
    // The session is replaced first, since detected_entity_types() reads session_ and not an
    // argument.
    session_ = std::move(session);
    const QStringList types = detected_entity_types();
    rebuild_category_filters(types);
    const QSet<QString> present(types.begin(), types.end());
    // A category missing from this session is forgotten, not just hidden: if it turns up again in
    // a later session, it starts out included. With a null session, types is empty and the whole
    // set is cleared.
    excluded_categories_ &= present;
    const QSet<QString> permanent = _load_permanent_exclusions();

    // Held until the method returns, so that neither emptying nor filling the table is taken for
    // edits by the user. Without it, a row ticked because of its category would be recorded as an
    // original excluded on its own.
    const QScopedValueRollback<bool> quiet(refreshing_, true);
    // Emptied before the null check, so that a null session leaves no rows of the previous one
    // behind.
    table_->setRowCount(0);
    if (!session_)
        return;
    std::vector<const core::anonymization::Mapping *> rows;
    QSet<QString> shown;
    // The first mapping of an original wins: if the same text is mapped as two entity types, the
    // table has one row, with the type and alias that iter_mappings() yields first. An edit in
    // that row therefore concerns that first pair only.
    for (const core::anonymization::Mapping &mapping : session_->iter_mappings()) {
        if (shown.contains(mapping.original))
            continue;
        shown.insert(mapping.original);
        rows.push_back(&mapping);
    }
    // All rows at once, with updates suspended: a view lays out its rows again on every row
    // inserted, which made filling the table quadratic in its rows.
    table_->setUpdatesEnabled(false);
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        fill_row(row, *rows[static_cast<size_t>(row)], permanent);
    table_->setUpdatesEnabled(true);
}

void MappingViewer::fill_row(int row, const core::anonymization::Mapping &mapping,
                             const QSet<QString> &permanent) {
    // The Exclude box is the item's own check box, not a widget per row: thousands of cell
    // widgets make every layout and scroll of the table slow.
    auto *exclude = new QTableWidgetItem;
    // The flags are set outright, which leaves out ItemIsEditable: no text editor opens here.
    // CentredCheckDelegate::editorEvent() reacts only if both the enabled and the checkable flag
    // are present.
    exclude->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    exclude->setCheckState(is_excluded(mapping.original, mapping.entity_type, permanent)
                               ? Qt::Checked
                               : Qt::Unchecked);
    table_->setItem(row, EXCLUDE_COLUMN, exclude);

    QTableWidgetItem *type_item =
        read_only_item(core::anonymization::get_entity_label(mapping.entity_type));
    // The cell shows a label, so the raw type is stored beside it; on_item_changed() needs it to
    // look up the mapping and sync_row_exclusion_checkboxes() to test the category.
    type_item->setData(Qt::UserRole, mapping.entity_type);
    type_item->setToolTip(mapping.entity_type);
    type_item->setTextAlignment(Qt::AlignCenter);
    table_->setItem(row, TYPE_COLUMN, type_item);
    table_->setItem(row, ORIGINAL_COLUMN, read_only_item(mapping.original));
    auto *alias_item = new QTableWidgetItem(mapping.alias);
    alias_item->setFlags(alias_item->flags() | Qt::ItemIsEditable);
    // A second copy of the alias, which survives the user's typing and is put back when the edit
    // has to be refused without a current alias from the session.
    alias_item->setData(Qt::UserRole, mapping.alias);
    table_->setItem(row, ALIAS_COLUMN, alias_item);
}

QTableWidgetItem *MappingViewer::exclude_item(int row) const {
    return table_->item(row, EXCLUDE_COLUMN);
}

void MappingViewer::reset_forced_words() {
    forced_words_.clear();
    forced_input_->clear();
}

void MappingViewer::show_stored_alias(QTableWidgetItem *item, const QString &alias) {
    // Both writes below report a change, so both need the guard. The rollback restores the earlier
    // value instead of writing false, which keeps the method usable inside another guarded block.
    const QScopedValueRollback<bool> quiet(refreshing_, true);
    item->setText(alias);
    item->setData(Qt::UserRole, alias);
}

// Used when the session has no mapping for the row's pair. It warns first, then puts back the
// alias passed in `shown`; nothing is written to the session and alias_changed() is not emitted.
void MappingViewer::refuse_alias(QTableWidgetItem *item, const QString &shown,
                                 const QString &original) {
    prompter().warning(this, t("msg.error"),
                       t("mapping.alias_not_stored", {{QStringLiteral("original"), original}}));
    show_stored_alias(item, shown);
}

void MappingViewer::on_item_changed(QTableWidgetItem *item) {
    // Without a session there is nothing to store an edit in.
    if (refreshing_ || !session_)
        return;
    if (item->column() == EXCLUDE_COLUMN) {
        // The tick is passed on by the original's text, not by row number, since rows are rebuilt
        // on each refresh.
        if (const QTableWidgetItem *original_item = table_->item(item->row(), ORIGINAL_COLUMN))
            on_exclusion_changed(original_item->text(), item->checkState() == Qt::Checked);
        return;
    }
    if (item->column() != ALIAS_COLUMN)
        return;
    const QTableWidgetItem *original_item = table_->item(item->row(), ORIGINAL_COLUMN);
    const QTableWidgetItem *type_item = table_->item(item->row(), TYPE_COLUMN);
    if (!original_item || !type_item)
        return;
    // The original exactly as the session stores it: an imported original may keep outer
    // blanks, and a trimmed text would find no mapping.
    const QString original = original_item->text();
    const QString entity_type = type_item->data(Qt::UserRole).toString();
    if (entity_type.isEmpty() || original.isEmpty())
        return;
    // Blanks around the typed alias are dropped before any check, so "  Al  " counts as two
    // characters and a cell of blanks as empty.
    const QString new_alias = item->text().trimmed();
    // Read afresh from the session, not from the cell, as the mapping may have changed since the
    // row was filled.
    const std::optional<QString> current = session_->get_alias(entity_type, original);
    const QString shown = item->data(Qt::UserRole).toString();
    if (!current) {
        // The session no longer maps the row's pair: refuse, so that the cell never shows an
        // alias the session does not hold.
        refuse_alias(item, shown, original);
        return;
    }
    if (new_alias.isEmpty()) {
        prompter().warning(this, t("msg.error"), t("mapping.empty_text"));
        show_stored_alias(item, *current);
        return;
    }
    // Tested before the length and content rules, so that confirming an alias unchanged raises no
    // warning even if it would break them, such as a two-character alias that is already stored.
    if (new_alias == *current)
        return;
    // The limit is inclusive: "Al" is refused and "Ali" goes on to the next check.
    if (base::text::cp_length(new_alias) < MIN_ALIAS_LENGTH) {
        prompter().warning(this, t("msg.error"), t("mapping.alias_too_short"));
        show_stored_alias(item, *current);
        return;
    }
    // The search covers the whole session, the row's own original included, so an alias that
    // merely extends the original is refused too. The warning names the original that was found.
    if (const std::optional<QString> leaked = original_inside(*session_, new_alias)) {
        prompter().warning(this, t("msg.error"),
                           t("mapping.alias_holds_original", {{QStringLiteral("original"), *leaked}}));
        show_stored_alias(item, *current);
        return;
    }
    // Declared outside the try block because the code after it works with the value the session
    // returned, which may differ from the typed one.
    QString stored;
    try {
        stored = session_->update_alias(entity_type, original, new_alias);
    } catch (const base::ValueError &) {
        // A ValueError from the session is answered like an empty alias: the same warning, and the
        // current alias goes back into the cell.
        prompter().warning(this, t("msg.error"), t("mapping.empty_text"));
        show_stored_alias(item, *current);
        return;
    } catch (const base::KeyError &) {
        // A KeyError is treated like the missing pair above, but the alias read a moment ago is at
        // hand and goes back into the cell.
        refuse_alias(item, *current, original);
        return;
    }
    // The user is told whenever the session kept something other than what was typed, as the cell
    // is about to show a different text.
    if (stored != new_alias) {
        prompter().information(this, t("mapping.alias_updated_title"),
                               t("mapping.alias_updated_msg", {{QStringLiteral("alias"), stored}}));
    }
    // The cell and its hidden copy are updated before the signal, so that a receiver that reads
    // the table finds the new alias there.
    show_stored_alias(item, stored);
    emit alias_changed(original, stored);
}

}  // namespace ui
