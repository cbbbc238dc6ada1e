// Telling an image file that ends before its image data does. Qt's JPEG and BMP decoders fill
// the missing part of such a file (grey or black) and report success.

#include "core/documents/readers/ocr_reader.h"
#include "core/documents/readers/ocr_reader_internal.h"

#include "base/regular_file.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>

namespace core::documents::readers {

namespace {

// Walks the JPEG's segments and entropy-coded data: an intact file reaches the end-of-image
// marker. Each byte is looked at once.
bool jpeg_cut_short(const uchar *data, qint64 size) {
    const auto is_restart = [](uchar marker) { return marker >= 0xD0 && marker <= 0xD7; };
    qint64 i = 2;  // after the start-of-image marker
    for (;;) {
        while (i < size && data[i] != 0xFF) ++i;  // stray bytes, which decoders skip too
        while (i < size && data[i] == 0xFF) ++i;  // fill bytes
        if (i >= size) return true;
        const uchar marker = data[i++];
        if (marker == 0xD9) return false;
        if (marker == 0x01 || is_restart(marker)) continue;  // markers without a length
        if (i + 2 > size) return true;
        i += (qint64(data[i]) << 8) | data[i + 1];
        if (marker != 0xDA) continue;
        // Start of scan: coded data up to the next marker other than a stuffed 0xFF 0x00 or a
        // restart marker.
        for (;; ++i) {
            if (i + 1 >= size) return true;
            if (data[i] == 0xFF && data[i + 1] != 0x00 && data[i + 1] != 0xFF &&
                !is_restart(data[i + 1]))
                break;
        }
    }
}

quint32 little_endian(const uchar *data, int bytes) {
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | data[i];
    return value;
}

// An uncompressed bitmap needs its header's pixel offset plus one padded row per line.
bool bmp_cut_short(const uchar *data, qint64 size) {
    if (size < 26) return true;
    const quint32 pixel_offset = little_endian(data + 10, 4);
    const quint32 header_size = little_endian(data + 14, 4);
    qint64 width = 0;
    qint64 height = 0;
    quint32 bits = 0;
    quint32 compression = 0;
    if (header_size == 12) {
        width = little_endian(data + 18, 2);
        height = little_endian(data + 20, 2);
        bits = little_endian(data + 24, 2);
    } else {
        if (size < 34) return true;
        width = static_cast<qint32>(little_endian(data + 18, 4));
        height = std::abs(static_cast<qint64>(static_cast<qint32>(little_endian(data + 22, 4))));
        bits = little_endian(data + 28, 2);
        compression = little_endian(data + 30, 4);
    }
    constexpr quint32 kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
    if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
        return false;  // run-length coded: no fixed size to compare with
    const qint64 row_bytes = (bits * width + 31) / 32 * 4;
    return size < pixel_offset + row_bytes * height;
}

}  // namespace

bool _is_cut_short(const base::RegularFile &file, const QByteArray &format) {
    const bool jpeg = format == "jpeg" || format == "jpg";
    if (!jpeg && format != "bmp") return false;
    QFile mapped(file.stable_path());
    if (!mapped.open(QIODevice::ReadOnly)) return false;
    const qint64 size = mapped.size();
    const uchar *data = size > 0 ? mapped.map(0, size) : nullptr;
    if (data == nullptr) return false;
    return jpeg ? jpeg_cut_short(data, size) : bmp_cut_short(data, size);
}

}  // namespace core::documents::readers
