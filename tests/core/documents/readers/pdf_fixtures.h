#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// Small PDFs written by the tests themselves.
namespace pdf_fixtures {

// One entry per page; a page is a text layer of lines (an empty list leaves the page blank).
void write_text_pdf(const QString &path, const QList<QStringList> &pages);
// A picture of black text lines on white, as a scanner would give it.
QImage render_text_image(const QStringList &lines, int pixel_size = 40);
// Pages that are only pictures: each page's lines are painted into an image that is embedded,
// so the file has no text layer. An entry may instead hold text for a text-layer page when
// `text_layer_pages` lists its 0-based index.
void write_scanned_pdf(const QString &path, const QList<QStringList> &pages,
                       const QList<int> &text_layer_pages = {});
// One page of text `lines` (12-point, from the top) that also draws a picture of
// `picture_lines` (as render_text_image gives them) into `picture_box`, in points from the
// page's top-left corner.
void write_text_and_picture_pdf(const QString &path, const QStringList &lines,
                                const QStringList &picture_lines, const QRectF &picture_box);
void write_zero_page_pdf(const QString &path);
// `source` (none: an empty document) with one more blank page of the given size in points.
void write_with_blank_page(const QString &source, const QString &path, double width,
                           double height);
// Re-writes `source` encrypted; an empty user password lets anyone open it (owner-only).
void write_encrypted_copy(const QString &source, const QString &path, const char *user_password);

}  // namespace pdf_fixtures
