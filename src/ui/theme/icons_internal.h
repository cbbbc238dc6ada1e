#pragma once

// Test seams of the icon module.

#include <QString>

namespace ui::theme::internal {

// The folder the icons are read from: resources/icons beside the executable, absolute with links
// resolved, unless a test replaced it.
QString icons_dir();
// Replaces the icons folder; an empty text restores the installed one.
void set_icons_dir(const QString &folder);
// Number of entries in the icon cache.
int icon_cache_size();

}  // namespace ui::theme::internal
