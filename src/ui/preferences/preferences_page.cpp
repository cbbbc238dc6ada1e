#include "ui/preferences/preferences_page.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

PreferencesPage::ScrollableBody PreferencesPage::make_scrollable_body(int margin) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *body = new QWidget(scroll);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(margin, margin, margin, margin);
    scroll->setWidget(body);
    return {body, layout};
}

}  // namespace ui
