/*
 * Stacks an optional header row, a separator line and an empty body in one vertical layout without
 * gaps. Only the body's layout is kept, for the caller to fill; the widgets belong to the card
 * through Qt's parent chain.
 */
#include "ui/components/card.h"

#include "base/text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ui::components {

Card::Card(const std::optional<QString> &header_text, QWidget *right_widget, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("card"));
    // A QWidget subclass paints its style-sheet background and border only with this.
    setAttribute(Qt::WA_StyledBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    if (header_text) {
        auto *header_row = new QWidget;
        header_row->setObjectName(QStringLiteral("cardHeader"));
        auto *row_layout = new QHBoxLayout(header_row);
        row_layout->setContentsMargins(12, 8, 12, 8);
        auto *title = new QLabel(base::text::upper(*header_text));
        title->setProperty("role", QStringLiteral("panel-header"));
        row_layout->addWidget(title);
        // The stretch takes the spare width, which keeps the title at the left and pushes the
        // optional widget to the right end.
        row_layout->addStretch(1);
        if (right_widget)
            row_layout->addWidget(right_widget);
        outer->addWidget(header_row);

        auto *sep = new QFrame;
        sep->setFrameShape(QFrame::HLine);
        sep->setFrameShadow(QFrame::Plain);
        outer->addWidget(sep);
    }

    auto *body = new QWidget;
    body_layout_ = new QVBoxLayout(body);
    body_layout_->setContentsMargins(0, 0, 0, 0);
    // The header and line have stretch 0, so extra height goes to the body. Adding it here also
    // gives the body its parent.
    outer->addWidget(body, 1);
}

}  // namespace ui::components
