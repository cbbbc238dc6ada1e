/*
 * Builds a centred placeholder column: an icon, a title, then a subtitle and a row of numbered
 * step cards if given. The constructor stores the texts first and then calls build_ui once, which
 * adds the parts from top to bottom. After that only the icon label acts by itself, following
 * changes of palette or style.
 */
#include "ui/components/empty_state.h"

#include "ui/theme/icons.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ui::components {

namespace {

// The round icon badge. Its icon takes the colour that the style sheet gives the label (the
// theme's accent), and is drawn again when a new theme re-polishes the label: an icon in the
// fixed default grey would all but vanish on the dark theme's accent background.
class IconLabel : public QLabel {
public:
    explicit IconLabel(const QString &icon_name) : icon_name_(icon_name) {
        setObjectName(QStringLiteral("emptyStateIcon"));
        // The object name is set first so that a style rule for it can match during polishing, and
        // polishing comes before drawing so that the palette can already hold the style sheet's
        // colour.
        ensurePolished();
        draw_icon();
    }

protected:
    void changeEvent(QEvent *event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            draw_icon();
    }

private:
    void draw_icon() {
        const QString color = palette().color(foregroundRole()).name();
        // Palette and style changes may come in a row for one theme switch; the pixmap is made
        // again only when the colour differs. The first call draws because the stored colour is
        // still empty.
        if (color == drawn_color_)
            return;
        drawn_color_ = color;
        setPixmap(theme::Icon(icon_name_, 24, color).pixmap(24, 24));
    }

    QString icon_name_;
    QString drawn_color_;
};

// The label has no parent yet; the caller has to put it in a layout, which hands it to the widget
// tree.
QLabel *muted_label(const QString &text) {
    auto *label = new QLabel(text);
    label->setProperty("role", QStringLiteral("muted"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

EmptyState::EmptyState(const QString &icon_name, const QString &title, const QString &subtitle,
                       const QStringList &steps, QWidget *parent)
    : QWidget(parent), icon_name_(icon_name), title_(title), subtitle_(subtitle), steps_(steps) {
    build_ui();
}

void EmptyState::build_ui() {
    // Installed on this widget, so each widget added to it below becomes a child of the EmptyState
    // and is deleted with it.
    auto *outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    outer->setSpacing(12);
    outer->setContentsMargins(32, 32, 32, 32);

    auto *icon_container = new IconLabel(icon_name_);
    icon_container->setFixedSize(56, 56);
    icon_container->setAlignment(Qt::AlignCenter);
    outer->addWidget(icon_container, 0, Qt::AlignHCenter);

    auto *title_lbl = new QLabel(title_);
    title_lbl->setObjectName(QStringLiteral("emptyStateTitle"));
    title_lbl->setAlignment(Qt::AlignCenter);
    title_lbl->setWordWrap(true);
    outer->addWidget(title_lbl);

    if (!subtitle_.isEmpty()) {
        QLabel *sub_lbl = muted_label(subtitle_);
        sub_lbl->setWordWrap(true);
        outer->addWidget(sub_lbl);
    }

    // Title and subtitle are already placed, so without steps the widget is complete here.
    if (steps_.isEmpty())
        return;
    auto *steps_row = new QHBoxLayout;
    steps_row->setSpacing(6);
    for (int i = 0; i < steps_.size(); ++i) {
        // An arrow goes before each card but the first: three steps give three cards and two
        // arrows, numbered 1 to 3.
        if (i > 0)
            steps_row->addWidget(muted_label(QStringLiteral("\u2192")));
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("emptyStateStep"));
        card->setFixedWidth(140);
        auto *card_layout = new QVBoxLayout(card);
        card_layout->setContentsMargins(10, 10, 10, 10);

        auto *num_lbl = new QLabel(QString::number(i + 1));
        num_lbl->setObjectName(QStringLiteral("emptyStateStepNum"));
        num_lbl->setAlignment(Qt::AlignCenter);
        card_layout->addWidget(num_lbl);

        QLabel *text_lbl = muted_label(steps_.at(i));
        text_lbl->setWordWrap(true);
        card_layout->addWidget(text_lbl);
        steps_row->addWidget(card);
    }
    // The row was made without a parent, so its cards and arrows become children of this widget
    // only at this call.
    outer->addLayout(steps_row);
}

}  // namespace ui::components
