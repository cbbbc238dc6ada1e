#pragma once

// Draws an item's check box centred in its cell and toggles it on a click anywhere in the cell
// or on the space bar: the mapping table's Exclude column, whose items have no text.

#include <QStyledItemDelegate>

namespace ui {

class CentredCheckDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};

}  // namespace ui
