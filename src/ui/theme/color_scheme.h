#pragma once

// Where the theme manager learns the operating system's light or dark colour scheme. Qt 6.4 has
// no colour-scheme API, so the system source reads it from the application palette (a window
// colour darker than its text colour means dark) and reports palette and theme changes; with
// Qt 6.5 or later it uses the style hints' colour scheme and its change signal. Tests put a fake
// source in its place.

#include <QObject>

#include <memory>

namespace ui::theme {

enum class ColorScheme { Unknown, Light, Dark };

class ColorSchemeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The scheme the system reports now; Unknown when it reports none.
    virtual ColorScheme color_scheme() const = 0;
    // False when there is no GUI application to ask (no style hints).
    virtual bool available() const = 0;

signals:
    // The system reported a change; receivers ask `color_scheme()` again.
    void color_scheme_changed();
};

// The source that asks the running GUI application. Notifications come on the GUI thread.
std::unique_ptr<ColorSchemeSource> make_system_color_scheme_source();

}  // namespace ui::theme
