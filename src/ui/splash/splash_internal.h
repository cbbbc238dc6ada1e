#pragma once

// Test seams of the splash window and the application icon.

#include <QIcon>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace ui::splash::internal {

// The resources folder beside the executable, unless a test replaced it; an empty text restores
// the installed one.
QString resources_dir();
void set_resources_dir(const QString &folder);

// The window size for a background picture of `picture` pixels (null: none).
QSize splash_size_for(const QSize &picture);
// Where a picture of `picture` pixels is drawn to cover a widget of `widget` pixels, centred.
QRect cover_rect(const QSize &widget, const QSize &picture);

}  // namespace ui::splash::internal
