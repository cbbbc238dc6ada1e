/*
 * Layout helpers shared by preferences pages: one gives a page its scrolling content area, the
 * other matches form labels to the height of their fields.
 */
#include "ui/preferences/preferences_page.h"

#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

PreferencesPage::ScrollableBody PreferencesPage::make_scrollable_body(int margin) {
    // Becomes the page's own layout, so call this once per page; a widget takes only one layout.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // Lets the body follow the viewport's size instead of staying at its own size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *body = new QWidget(scroll);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(margin, margin, margin, margin);
    scroll->setWidget(body);
    return {body, layout};
}

void PreferencesPage::level_form_labels(QFormLayout *form) {
    for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem *field = form->itemAt(row, QFormLayout::FieldRole);
        // Rows spanning both columns, and rows whose field is a bare layout, lack one of the two
        // widgets and keep their height.
        if (!label || !label->widget() || !field || !field->widget())
            continue;
        // A grid of boxes holds several lines: the label goes with the first.
        QWidget *line = field->widget();
        if (const auto *grid = qobject_cast<QGridLayout *>(line->layout());
            grid && grid->count() > 0 && grid->itemAt(0)->widget())
            line = grid->itemAt(0)->widget();
        line->ensurePolished();  // the style sheet decides its height
        label->widget()->setFixedHeight(line->sizeHint().height());
    }
}

}  // namespace ui
