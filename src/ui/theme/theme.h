#pragma once

// What the rest of the program calls of the theme: the stored appearance applied at start-up,
// the preference read and changed by the appearance page, and the icons.

#include "ui/theme/icons.h"
#include "ui/theme/theme_manager.h"

class QApplication;

namespace ui::theme {

// Applies the stored appearance (fonts, palette and style sheet) to the running application.
// Call once, after the application and organisation names are set and before any window is
// built; the argument is not used.
void apply_theme(QApplication *app = nullptr);
// The theme being shown: "light" or "dark".
QString current_theme();
// Stores and shows `pref` ("auto", "light", "dark"); throws base::ValueError otherwise.
void set_user_pref(const QString &pref);
// The stored preference.
QString user_pref();

}  // namespace ui::theme
