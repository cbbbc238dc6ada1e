#pragma once

// The process-wide theme manager: decides the light or dark theme, installs the matching style
// sheet and palette on the application, registers the program's fonts (resources/fonts beside
// the executable) once, and follows the operating system's colour scheme while the preference is
// "auto". The rest of the program uses the functions of theme.h in front of it.
//
// GUI thread only.

#include "ui/theme/color_scheme.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace ui::theme {

// "auto", "light" or "dark".
using UserPref = QString;
// "light" or "dark".
using ResolvedTheme = QString;

class ThemeManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString user_pref READ user_pref)
    Q_PROPERTY(QString current READ current)

public:
    // The singleton, constructed on the first call and kept for the life of the process.
    static ThemeManager &instance();

    // Throws base::RuntimeError "Use ThemeManager.instance() instead of constructing directly"
    // once the singleton exists. Loads and resolves the stored preference; installs nothing.
    explicit ThemeManager(std::unique_ptr<ColorSchemeSource> source = {});
    ~ThemeManager() override;

    const UserPref &user_pref() const { return user_pref_; }
    const ResolvedTheme &current() const { return current_; }

    // Stores and shows `pref` at once. Throws base::ValueError "Invalid theme preference: 'x'"
    // for a text outside "auto", "light", "dark"; setting the current preference does nothing.
    void set_user_pref(const QString &pref);

    // Registers the fonts (once per process) and installs the palette and the style sheet of the
    // current theme.
    void apply();

signals:
    void theme_changed(const QString &theme);

private:
    static UserPref load_pref();
    ResolvedTheme resolve(const UserPref &pref) const;
    static void register_fonts();
    void install_qss(const ResolvedTheme &theme);
    void refresh();
    void on_os_color_scheme_changed();

    std::unique_ptr<ColorSchemeSource> source_;
    UserPref user_pref_;
    ResolvedTheme current_;
};

}  // namespace ui::theme
