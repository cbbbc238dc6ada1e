#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// PDFs that the writer tests build themselves, besides those of the reader tests.
namespace writer_pdf_fixtures {

// One page per content stream, US Letter, drawing with Helvetica in WinAnsi encoding as /F1:
// what a program that writes simple fonts gives, so the shown strings hold the text's bytes.
// `compress` stores the streams Flate-compressed.
void write_simple_font_pdf(const QString &path, const QList<QByteArray> &page_contents,
                           bool compress = false);
// One page that draws `content` with the font dictionary `font` (in PDF syntax) as /F1.
void write_font_pdf(const QString &path, const char *font, const QByteArray &content);
// One such page whose content also draws the form /Fm1, whose own content is `form_content`.
void write_page_with_form_pdf(const QString &path, const QByteArray &page_content,
                              const QByteArray &form_content);
// A content stream that shows each line with Tj, 18 points apart, from the top of the page.
QByteArray text_content(const QList<QByteArray> &lines);

// One US Letter page that draws `text` (with /F1 as the pages above) and a picture of
// `picture_lines` as a scanner gives text (20-point letters), its top 36 points below
// `picture_top` (points from the page's top). A searchable scan is an invisible `text`
// (render mode 3) over a picture of the whole page.
void write_picture_pdf(const QString &path, const QStringList &picture_lines, const QByteArray &text,
                       double picture_top = 0);

// A copy without the fonts' maps to Unicode: the text of an embedded subset font then comes
// out as its glyph numbers, control characters ("\x01\x04\x05..."), while the pages look the same.
void write_without_to_unicode_copy(const QString &source, const QString &path);

// A page of text lines over vector drawings: a filled rectangle, a stroked line and a curve.
void write_vector_pdf(const QString &path, const QStringList &lines);
// A copy of the PDF with every page turned by `degrees` (/Rotate).
void write_rotated_copy(const QString &source, const QString &path, int degrees);
// A copy whose cross-reference table points at the wrong places.
void write_broken_xref_copy(const QString &source, const QString &path);
// A one-page PDF whose compressed content stream is cut short.
void write_truncated_stream_pdf(const QString &path);

// A one-page PDF whose small compressed content stream inflates to `decoded_bytes` of blanks.
void write_content_bomb_pdf(const QString &path, size_t decoded_bytes);

}  // namespace writer_pdf_fixtures
