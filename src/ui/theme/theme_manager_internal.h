#pragma once

// Test seams of the theme manager.

#include "ui/theme/color_scheme.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace ui::theme::internal {

// The accepted preferences, in order: "auto", "light", "dark".
const QStringList &valid_prefs();

// Makes the colour-scheme source of the next singleton; an empty function restores the system's.
void set_color_scheme_source_factory(std::function<std::unique_ptr<ColorSchemeSource>()> factory);
// Destroys the singleton, so that the next instance() loads the stored preference again.
void reset_instance();

// The fonts folder (resources/fonts beside the executable, unless replaced) and its
// replacement; an empty text restores the installed one.
QString fonts_dir();
void set_fonts_dir(const QString &folder);
// The *.ttf files directly in `folder` (any case of the suffix), in ascending order of their
// lower-cased names, as full paths.
QStringList font_files(const QString &folder);
// Whether the fonts have been registered in this process, and a reset of that flag.
bool fonts_registered();
void reset_fonts_registered();

}  // namespace ui::theme::internal
