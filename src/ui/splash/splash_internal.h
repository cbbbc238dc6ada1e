#pragma once

// Test seams of the splash window and the application icon.

#include <QIcon>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace ui::splash {

class StartupSplash;

// "icon.ico", else "icon.png" in the resources folder, whichever exists first; none otherwise.
std::optional<QString> _resolve_app_icon_path();

// A new splash showing `_app_version_from_env()`.
std::unique_ptr<StartupSplash> _create_startup_splash();

}  // namespace ui::splash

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
