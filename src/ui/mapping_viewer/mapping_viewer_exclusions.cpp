// Exclusions by original (the rows' Exclude boxes) and by entity type (the category grid).

#include "ui/mapping_viewer/mapping_viewer.h"

#include "core/anonymization/entity_catalogue.h"
#include "core/i18n.h"
#include "ui/app/guarded.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QEvent>
#include <QLayoutItem>
#include <QScopedValueRollback>
#include <QTableWidget>

#include <algorithm>
#include <vector>

namespace ui {

namespace {
// The two column numbers repeat those in mapping_viewer.cpp and must change together with them.
constexpr int TYPE_COLUMN = 1;
constexpr int ORIGINAL_COLUMN = 2;
constexpr int GRID_COLUMNS = 5;
}  // namespace

// Lists each type once, in the order in which the session first yields it; the set only answers
// whether a type was seen. That order is also the order of the boxes in the grid.
QStringList MappingViewer::detected_entity_types() const {
    QStringList types;
    if (!session_)
        return types;
    QSet<QString> seen;
    for (const core::anonymization::Mapping &mapping : session_->iter_mappings()) {
        if (!seen.contains(mapping.entity_type)) {
            seen.insert(mapping.entity_type);
            types.append(mapping.entity_type);
        }
    }
    return types;
}

void MappingViewer::rebuild_category_filters(const QStringList &entity_types) {
    // Ticking the new boxes below fires stateChanged; under this guard
    // on_category_exclusion_changed() returns at once, so no signal goes out for a mere rebuild.
    const QScopedValueRollback<bool> quiet(refreshing_, true);

    // takeAt() gives up the layout item but leaves its widget alive as a child of the area, so
    // both are deleted here. The old placeholder goes the same way as the old boxes.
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
        // Lifts the minimum that an earlier set of boxes may have left; place_category_boxes()
        // does nothing for an empty list and would not reset it.
        category_area_->setMinimumWidth(0);
        return;
    }
    for (const QString &entity_type : entity_types) {
        auto *box =
            new QCheckBox(core::anonymization::get_entity_label(entity_type), category_area_);
        box->setToolTip(entity_type);
        connect(box, &QCheckBox::stateChanged, this,
                guarded([this, entity_type](int) { on_category_exclusion_changed(entity_type); }));
        box->setChecked(excluded_categories_.contains(entity_type));
        category_checkboxes_.insert(entity_type, box);
    }
    // Forced, because the new boxes are in no layout yet and the column count may equal the
    // previous one, which would otherwise end the placement early.
    place_category_boxes(true);
}

void MappingViewer::place_category_boxes(bool force) {
    // Resize events also arrive while only the placeholder is shown.
    if (entity_types_.isEmpty())
        return;
    std::vector<QCheckBox *> boxes;
    int widest = 0;
    for (const QString &entity_type : entity_types_) {
        boxes.push_back(category_checkboxes_.value(entity_type));
        widest = std::max(widest, boxes.back()->sizeHint().width());
    }
    // The most columns, five at most, whose widest boxes and spacing fit the width; before the
    // grid has a width of its own, five.
    const int width = category_area_->width();
    const int spacing = category_layout_->horizontalSpacing();
    int columns = std::min<int>(GRID_COLUMNS, static_cast<int>(boxes.size()));
    // Tries fewer columns until the row fits. With spacing 16, width 300 and boxes of 100, 60, 80
    // and 120, four columns need 48 + 360 = 408. Three put the fourth box under the first, so they
    // need 32 + 120 + 60 + 80 = 292 and are taken.
    while (columns > 1 && category_area_->testAttribute(Qt::WA_WState_Visible)) {
        int needed = spacing * (columns - 1);
        for (int column = 0; column < columns; ++column) {
            int column_width = 0;
            for (size_t i = static_cast<size_t>(column); i < boxes.size();
                 i += static_cast<size_t>(columns))
                column_width = std::max(column_width, boxes[i]->sizeHint().width());
            needed += column_width;
        }
        if (needed <= width)
            break;
        --columns;
    }
    // One box a row is always possible: the grid never asks for more than its widest box.
    category_area_->setMinimumWidth(widest);
    // Most resizes leave the count as it was and stop here, without taking the layout apart.
    if (!force && columns == category_columns_)
        return;
    category_columns_ = columns;
    // removeWidget() does not delete the box, so it can be added again at its new cell.
    for (QCheckBox *box : boxes)
        category_layout_->removeWidget(box);
    // The bound is inclusive because the stretch sits one past the last box column, which is index
    // 5 when there are five columns.
    for (int column = 0; column <= GRID_COLUMNS; ++column)
        category_layout_->setColumnStretch(column, 0);
    // Filled row by row: with three columns, box 4 lands in row 1, column 1.
    for (size_t i = 0; i < boxes.size(); ++i)
        category_layout_->addWidget(boxes[i], static_cast<int>(i) / columns,
                                    static_cast<int>(i) % columns);
    // The column after the boxes takes the slack, so that the boxes keep their natural width.
    category_layout_->setColumnStretch(columns, 1);
}

// As a child of the viewer, the filter does not outlive the object that viewer_ points to.
CategoryGridReflow::CategoryGridReflow(MappingViewer *viewer) : QObject(viewer), viewer_(viewer) {}

// Show matters as well as Resize, since the width is not consulted while the area is hidden.
// Returning false lets the area handle the event itself.
bool CategoryGridReflow::eventFilter(QObject *, QEvent *event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        viewer_->place_category_boxes(false);
    return false;
}

// One of the three sources is enough. The caller passes the permanent set in, so that a loop over
// many rows loads it once.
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

// Takes the new state from the box and updates the set before the signal, so that a receiver
// reading get_excluded_categories() sees the change. The rows follow last.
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
    // Without the guard, each box ticked here would reach on_exclusion_changed() and enter
    // excluded_originals_, and the rows would stay excluded after the category was included again.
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

// The set is replaced first, then the boxes follow. Each box whose state really changes runs
// on_category_exclusion_changed(), which emits its signal and updates the rows; its write to the
// set changes nothing, as the set already agrees.
void MappingViewer::set_excluded_categories(const QSet<QString> &categories) {
    excluded_categories_ = categories;
    for (const QString &entity_type : entity_types_) {
        if (QCheckBox *box = category_checkboxes_.value(entity_type))
            box->setChecked(categories.contains(entity_type));
    }
}

}  // namespace ui
