/*
 * Paints a checkable cell in two passes and changes its check state itself, leaving neither to the
 * base delegate. paint() has the style draw the item without its indicator, then draws a lone
 * indicator in the rectangle that centred_check_rect() worked out. editorEvent() narrows the
 * events down to a left release or a key press and writes the opposite state to the model under
 * Qt::CheckStateRole. Nothing is kept between calls.
 */
#include "ui/mapping_viewer/centred_check_delegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

namespace ui {

namespace {

QStyle *style_of(const QStyleOptionViewItem &option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

// `item`: the option as initStyleOption() fills it, with the check indicator among its features.
QRect centred_check_rect(const QStyleOptionViewItem &item) {
    QStyle *style = style_of(item);
    QSize size = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, item.widget)
                     .size();
    // A style may report an empty rectangle for the indicator; its size then comes from the pixel
    // metrics.
    if (size.isEmpty())
        size = QSize(style->pixelMetric(QStyle::PM_IndicatorWidth, &item, item.widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, &item, item.widget));
    QRect centred(QPoint(0, 0), size);
    centred.moveCenter(item.rect.center());
    return centred;
}

}  // namespace

void CentredCheckDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const bool checked = item.checkState == Qt::Checked;
    const QRect check_rect = centred_check_rect(item);
    // Cleared only after centred_check_rect() has measured the item, which needs the feature set.
    // Left in, the style would draw a second box at its usual place.
    item.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    QStyle *style = style_of(option);
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, option.widget);

    QStyleOptionViewItem check(option);
    check.rect = check_rect;
    // The old check flags go first, so that exactly one of On and Off reaches the style.
    check.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    check.state |= checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, option.widget);
}

bool CentredCheckDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                       const QStyleOptionViewItem &option,
                                       const QModelIndex &index) {
    if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        return true;  // taken: the releases before and after it toggle the box
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
            return false;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    // Whatever is not fully checked, a partial check included, turns into checked.
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

}  // namespace ui
