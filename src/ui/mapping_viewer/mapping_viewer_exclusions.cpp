// Exclusions by original (the rows' Exclude boxes) and by entity type (the category grid).

#include "ui/mapping_viewer/mapping_viewer.h"

#include "core/detectors/entity_catalogue.h"
#include "core/i18n.h"
#include "ui/app/guarded.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QScopedValueRollback>
#include <QTableWidget>

namespace ui {

namespace {
constexpr int TYPE_COLUMN = 1;
constexpr int ORIGINAL_COLUMN = 2;
constexpr int GRID_COLUMNS = 5;
}  // namespace

QStringList MappingViewer::detected_entity_types() const {
    QStringList types;
    if (!session_)
        return types;
    QSet<QString> seen;
    for (const core::Mapping &mapping : session_->iter_mappings()) {
        if (!seen.contains(mapping.entity_type)) {
            seen.insert(mapping.entity_type);
            types.append(mapping.entity_type);
        }
    }
    return types;
}

void MappingViewer::rebuild_category_filters(const QStringList &entity_types) {
    const QScopedValueRollback<bool> quiet(refreshing_, true);

    while (QLayoutItem *item = category_layout_->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        delete item;
    }
    category_checkboxes_.clear();
    entity_types_ = entity_types;
    if (entity_types.isEmpty()) {
        auto *placeholder = new QLabel(core::t(QStringLiteral("mapping.no_categories")));
        placeholder->setProperty("role", QStringLiteral("muted"));
        category_layout_->addWidget(placeholder, 0, 0, 1, GRID_COLUMNS);
        return;
    }
    for (qsizetype i = 0; i < entity_types.size(); ++i) {
        const QString &entity_type = entity_types.at(i);
        auto *box = new QCheckBox(core::detectors::get_entity_label(entity_type));
        box->setToolTip(entity_type);
        connect(box, &QCheckBox::stateChanged, this,
                guarded([this, entity_type](int) { on_category_exclusion_changed(entity_type); }));
        box->setChecked(excluded_categories_.contains(entity_type));
        category_checkboxes_.insert(entity_type, box);
        category_layout_->addWidget(box, static_cast<int>(i / GRID_COLUMNS),
                                    static_cast<int>(i % GRID_COLUMNS));
    }
}

bool MappingViewer::is_excluded(const QString &original, const QString &entity_type,
                                const QSet<QString> &permanent) const {
    return excluded_originals_.contains(original) || permanent.contains(original) ||
           excluded_categories_.contains(entity_type);
}

void MappingViewer::on_exclusion_changed(const QString &original, bool is_excluded) {
    if (refreshing_)
        return;
    if (is_excluded)
        excluded_originals_.insert(original);
    else
        excluded_originals_.remove(original);
    emit exclusion_changed(original, is_excluded);
}

void MappingViewer::on_category_exclusion_changed(const QString &entity_type) {
    if (refreshing_)
        return;
    QCheckBox *box = category_checkboxes_.value(entity_type);
    if (!box)
        return;
    if (box->isChecked())
        excluded_categories_.insert(entity_type);
    else
        excluded_categories_.remove(entity_type);
    emit category_exclusion_changed(entity_type, box->isChecked());
    sync_row_exclusion_checkboxes();
}

void MappingViewer::sync_row_exclusion_checkboxes() {
    const QSet<QString> permanent = _load_permanent_exclusions();
    const QScopedValueRollback<bool> quiet(refreshing_, true);
    for (int row = 0; row < table_->rowCount(); ++row) {
        const QTableWidgetItem *original_item = table_->item(row, ORIGINAL_COLUMN);
        const QTableWidgetItem *type_item = table_->item(row, TYPE_COLUMN);
        QTableWidgetItem *box = exclude_item(row);
        if (!original_item || !type_item || !box)
            continue;
        QString entity_type = type_item->data(Qt::UserRole).toString();
        if (entity_type.isEmpty())
            entity_type = type_item->text();
        box->setCheckState(is_excluded(original_item->text(), entity_type, permanent)
                               ? Qt::Checked
                               : Qt::Unchecked);
    }
}

void MappingViewer::set_excluded_categories(const QSet<QString> &categories) {
    excluded_categories_ = categories;
    for (const QString &entity_type : entity_types_) {
        if (QCheckBox *box = category_checkboxes_.value(entity_type))
            box->setChecked(categories.contains(entity_type));
    }
}

}  // namespace ui
