#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Independent looks at a written PDF.
namespace pdf_checks {

// The text of all pages as QtPdf extracts it, lines joined by "\n".
QString qtpdf_text(const QString &path);
// The text as poppler-utils' pdftotext extracts it; empty when pdftotext is missing.
QString poppler_text(const QString &path);
bool pdftotext_available();
// What `qpdf --qdf --object-streams=disable` shows of the file: every object, streams decoded.
QByteArray qdf_dump(const QString &path);
// qpdf --check passes without errors or warnings.
bool qpdf_check(const QString &path, QString *report = nullptr);
QList<QSizeF> page_sizes(const QString &path);
// The fraction of the pixels of the box (in points, on page `page`) that render white.
double white_fraction(const QString &path, int page, const QRectF &box);
// The box of the first occurrence of `text` on the page, in points from the top-left corner.
QRectF text_box(const QString &path, int page, const QString &text);

// The box of the first word of the first page that starts with `word`, as pdftotext places it
// on the page as shown (turned pages included).
QRectF poppler_word_box(const QString &path, const QString &word);

// What an attacker reads on the pages: each rendered by pdftoppm at 150 dpi and read by the
// tesseract program (Italian and English), pages joined by "\n"; empty when either is missing.
QString ocr_of_pages(const QString &path);
bool page_ocr_available();

}  // namespace pdf_checks
