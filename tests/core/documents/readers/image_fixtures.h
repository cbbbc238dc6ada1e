#pragma once

#include <QByteArray>
#include <QList>
#include <QImage>

// Image files written by the tests themselves.
namespace image_fixtures {

// A multi-page TIFF: one uncompressed 8-bit grey page per image (Qt writes single pages only).
QByteArray multi_page_tiff(const QList<QImage> &pages);
// The image encoded in `format` ("JPEG", "BMP", ...).
QByteArray encoded(const QImage &image, const char *format);

}  // namespace image_fixtures
