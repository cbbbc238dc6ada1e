#pragma once

#include <QFont>
#include <QString>

namespace core::documents::writers {

// Registers DejaVu Sans for the PDFs written ("DejaVu"), or answers the built-in "Helvetica"
// when its file is missing. Throws RuntimeError when the file is there but cannot be used.
QString _add_unicode_font();

// The font of a family answered by _add_unicode_font, at a size in points.
QFont pdf_font(const QString &family, double point_size);

// "Helvetica" covers Latin-1 only: a text beyond it cannot be written with it. Throws
// ValueError naming the first character it cannot write.
void check_font_covers(const QString &family, const QString &text);

// QPdfWriter paints through the application's font and platform machinery, so a PDF can only
// be written under a QGuiApplication (offscreen in batch mode). Throws RuntimeError otherwise.
void require_gui_application();

}  // namespace core::documents::writers
