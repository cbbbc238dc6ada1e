#pragma once

// Qt's own texts (standard buttons, the file dialog) in the interface language, from the
// translations installed with Qt.

#include <QString>

namespace ui {

// Installs Qt's translation of `lang_code` on the application; replaces one installed before.
// Returns false, and leaves Qt's English texts, when Qt has no translation for that language.
bool install_qt_translations(const QString &lang_code);

}  // namespace ui
