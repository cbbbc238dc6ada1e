/*
 * Answers whether the desktop is light or dark by asking the running GUI application, in one of
 * two ways chosen at compile time. From Qt 6.5 the style hints give the scheme and their change
 * signal is passed on; before that, the scheme is computed from two palette colours, and an event
 * filter compares it with the last value seen. The application has to exist before the source is
 * built, because only the constructor subscribes to changes.
 */
#include "ui/theme/color_scheme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>

namespace ui::theme {

namespace {

class SystemColorScheme : public ColorSchemeSource {
public:
    SystemColorScheme() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            connect(app->styleHints(), &QStyleHints::colorSchemeChanged, this,
                    &ColorSchemeSource::color_scheme_changed);
#else
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            app->installEventFilter(this);
            // The starting value for the comparison in eventFilter(), so a first palette event
            // that leaves the scheme as it was emits nothing.
            last_ = color_scheme();
        }
#endif
    }

    bool available() const override {
        return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    }

    ColorScheme color_scheme() const override {
        if (!available())
            return ColorScheme::Unknown;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        switch (QGuiApplication::styleHints()->colorScheme()) {
        case Qt::ColorScheme::Dark:
            return ColorScheme::Dark;
        case Qt::ColorScheme::Light:
            return ColorScheme::Light;
        default:
            return ColorScheme::Unknown;
        }
#else
        const QPalette palette = QGuiApplication::palette();
        const int window = palette.color(QPalette::Window).lightness();
        const int text = palette.color(QPalette::WindowText).lightness();
        // Lightness runs from 0 to 255: a window of 30 under text of 240 gives Dark, and equal
        // values give Light.
        return window < text ? ColorScheme::Dark : ColorScheme::Light;
#endif
    }

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
protected:
    // The palette follows the desktop theme; report only real changes of the scheme, so that
    // installing a style sheet (which may touch the palette) never loops back into a refresh.
    bool eventFilter(QObject *watched, QEvent *event) override {
        // A filter on the application sees the events of other objects too; those are passed over
        // here.
        if (watched == QCoreApplication::instance() &&
            (event->type() == QEvent::ApplicationPaletteChange ||
             event->type() == QEvent::ThemeChange)) {
            const ColorScheme now = color_scheme();
            if (now != last_) {
                // Stored before the signal, so a palette event that a receiver causes is compared
                // with the new scheme.
                last_ = now;
                emit color_scheme_changed();
            }
        }
        return false;
    }

private:
    ColorScheme last_ = ColorScheme::Unknown;
#endif
};

}  // namespace

std::unique_ptr<ColorSchemeSource> make_system_color_scheme_source() {
    return std::make_unique<SystemColorScheme>();
}

}  // namespace ui::theme
