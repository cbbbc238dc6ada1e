#pragma once

// Icons drawn at run time from the SVG files in resources/icons beside the executable. A file
// paints with "currentColor", which is replaced by the requested colour, so one file serves
// both themes and every size. Results are cached for the process until `clear_icon_cache()`.
//
// GUI thread only (pixmaps, painters, an unlocked cache).

#include <QIcon>
#include <QString>

namespace ui::theme {

// Not the theme's text colour: a fixed default.
inline constexpr const char *DEFAULT_ICON_COLOR = "#4b5563";

// The icon `name` (file name without ".svg") as one `size` × `size` pixmap in `color` (any SVG
// colour value). Cached by (name, size, colour), compared character for character. Throws
// base::FileNotFoundError / base::OSError when the file cannot be read and base::ValueError when
// it is not UTF-8; nothing is cached then. A file that is no valid SVG gives a transparent icon.
QIcon Icon(const QString &name, int size = 16,
           const QString &color = QString::fromLatin1(DEFAULT_ICON_COLOR));

// Empties the cache; icons already handed out keep their pixels.
void clear_icon_cache();

}  // namespace ui::theme
