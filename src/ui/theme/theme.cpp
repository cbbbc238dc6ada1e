/*
 * Forwards each call to the singleton theme manager, which is built by whichever call comes first.
 */
#include "ui/theme/theme.h"

namespace ui::theme {

void apply_theme(QApplication *) { ThemeManager::instance().apply(); }

QString current_theme() { return ThemeManager::instance().current(); }

void set_user_pref(const QString &pref) { ThemeManager::instance().set_user_pref(pref); }

QString user_pref() { return ThemeManager::instance().user_pref(); }

}  // namespace ui::theme
