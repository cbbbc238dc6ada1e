/*
 * Builds image files in memory for the reader tests. The TIFF is assembled byte by byte as a chain
 * of pages, where a directory of tags is followed by its pixels and ends with the offset of the
 * next directory. Other formats go through Qt's own encoders.
 */
#include "image_fixtures.h"

#include <QBuffer>

namespace image_fixtures {

namespace {

void append_le(QByteArray &out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xFF));
}

}  // namespace

QByteArray multi_page_tiff(const QList<QImage> &pages) {
    constexpr quint16 kShort = 3, kLong = 4;
    constexpr int kEntries = 9;
    constexpr int kDirectoryBytes = 2 + kEntries * 12 + 4;
    QByteArray out("II*\0", 4);
    append_le(out, 8, 4);  // the first directory follows the header
    for (qsizetype index = 0; index < pages.size(); ++index) {
        const QImage grey = pages[index].convertToFormat(QImage::Format_Grayscale8);
        const quint32 width = grey.width(), height = grey.height();
        // The directory takes 2 + 9 * 12 + 4 = 114 bytes. For a first page of 50 x 100 it starts
        // at 8, the pixels at 122, and the next directory at 5,122. Entries must stay nine, in
        // step with kEntries, or these offsets break.
        const quint32 pixels_at = out.size() + kDirectoryBytes;
        const quint32 pixel_bytes = width * height;
        const quint32 padded = pixel_bytes + (pixel_bytes % 2);  // directories start on words
        const bool last = index + 1 == pages.size();
        append_le(out, kEntries, 2);
        const auto entry = [&](quint16 tag, quint16 type, quint32 value) {
            append_le(out, tag, 2);
            append_le(out, type, 2);
            append_le(out, 1, 4);
            append_le(out, value, type == kShort ? 2 : 4);
            // A short fills the first half of the four-byte value field; the rest is padding.
            if (type == kShort) append_le(out, 0, 2);
        };
        entry(256, kLong, width);
        entry(257, kLong, height);
        entry(258, kShort, 8);        // bits per sample
        entry(259, kShort, 1);        // no compression
        entry(262, kShort, 1);        // black is zero
        entry(273, kLong, pixels_at);  // strip offset
        entry(277, kShort, 1);        // samples per pixel
        entry(278, kLong, height);    // rows per strip
        entry(279, kLong, pixel_bytes);
        append_le(out, last ? 0 : pixels_at + padded, 4);
        // Rows are copied one at a time because QImage pads its scan lines to four bytes, and the
        // file must hold just width bytes for each.
        for (quint32 y = 0; y < height; ++y)
            out.append(reinterpret_cast<const char *>(grey.constScanLine(int(y))), int(width));
        if (padded != pixel_bytes) out.append('\0');
    }
    return out;
}

QByteArray encoded(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

}  // namespace image_fixtures
