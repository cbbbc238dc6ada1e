#pragma once

// A centred placeholder: an icon in a round badge, a title, an optional subtitle and an optional
// row of numbered step cards joined by arrows. Built once; its look comes from the application
// style sheet (object names "emptyStateIcon", "emptyStateTitle", "emptyStateStep",
// "emptyStateStepNum", and `role` = "muted" on the secondary texts).

#include <QStringList>
#include <QWidget>

namespace ui::components {

class EmptyState : public QWidget {
    Q_OBJECT
public:
    // `icon_name` names an SVG of the icons folder, drawn at 24 pixels in the text colour that
    // the style sheet gives "emptyStateIcon" (again after a change of theme); a missing icon file throws as ui::theme::Icon does. An empty `subtitle` or
    // `steps` adds nothing.
    EmptyState(const QString &icon_name, const QString &title, const QString &subtitle = {},
               const QStringList &steps = {}, QWidget *parent = nullptr);

private:
    void build_ui();

    QString icon_name_;
    QString title_;
    QString subtitle_;
    QStringList steps_;
};

}  // namespace ui::components
