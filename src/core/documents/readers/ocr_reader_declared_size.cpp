// What an image file's headers declare, checked before any frame is decoded: a 6 KB TIFF that
// declared 65,535 samples per pixel took 7.7 GB before the decoder gave up.

#include "core/documents/readers/ocr_reader_internal.h"

#include <QFile>

#include <set>

namespace core::documents::readers {

namespace {

// A colour A3 page scanned at 1200 dpi is 280 million pixels; the byte budget is the largest
// picture that the image reader may allocate.
constexpr quint64 kMaxPixels = 300'000'000;
constexpr quint64 kMaxFrameBytes = 1024ULL * 1024 * 1024;
// CMYK with alpha and a few extra channels; no scan has more.
constexpr quint64 kMaxSamples = 16;
// A multi-page TIFF is a document of pages; far more directories than that is no document.
constexpr std::size_t kMaxDirectories = 10000;

class TiffBytes {
public:
    TiffBytes(const uchar *data, qint64 size, bool big_endian)
        : data_(data), size_(quint64(size)), big_endian_(big_endian) {}

    bool has(quint64 offset, quint64 length) const {
        return offset <= size_ && length <= size_ - offset;
    }
    quint64 read(quint64 offset, int bytes) const {
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i) {
            const quint64 byte = data_[offset + quint64(big_endian_ ? i : bytes - 1 - i)];
            value = (value << 8) | byte;
        }
        return value;
    }

private:
    const uchar *data_;
    quint64 size_;
    bool big_endian_;
};

int type_size(quint64 type) {
    switch (type) {
        case 1: case 2: case 6: case 7: return 1;  // BYTE, ASCII, SBYTE, UNDEFINED
        case 3: case 8: return 2;                   // SHORT, SSHORT
        case 4: case 9: case 13: return 4;          // LONG, SLONG, IFD
        case 16: case 17: case 18: return 8;        // LONG8, SLONG8, IFD8
        default: return 0;
    }
}

// The frames of a classic or big TIFF, as its image file directories declare them.
std::vector<DeclaredFrame> tiff_frames(const uchar *data, qint64 size) {
    if (size < 8) return {};
    const bool big_endian = data[0] == 'M' && data[1] == 'M';
    if (!big_endian && !(data[0] == 'I' && data[1] == 'I')) return {};
    const TiffBytes bytes(data, size, big_endian);
    const quint64 version = bytes.read(2, 2);
    const bool big = version == 43;
    if (!big && version != 42) return {};
    if (big && !bytes.has(8, 8)) return {};
    const int count_bytes = big ? 8 : 2;
    const int entry_bytes = big ? 20 : 12;
    const int value_bytes = big ? 8 : 4;
    quint64 directory = big ? bytes.read(8, 8) : bytes.read(4, 4);
    std::vector<DeclaredFrame> frames;
    std::set<quint64> visited;
    while (directory != 0 && frames.size() < kMaxDirectories &&
           visited.insert(directory).second && bytes.has(directory, quint64(count_bytes))) {
        const quint64 entries = bytes.read(directory, count_bytes);
        const quint64 first = directory + quint64(count_bytes);
        if (entries > (quint64(size) - first) / quint64(entry_bytes)) break;
        DeclaredFrame frame;
        for (quint64 i = 0; i < entries; ++i) {
            const quint64 entry = first + i * quint64(entry_bytes);
            const quint64 tag = bytes.read(entry, 2);
            const int width = type_size(bytes.read(entry + 2, 2));
            const quint64 count = bytes.read(entry + 4, value_bytes);
            quint64 at = entry + 4 + quint64(value_bytes);
            if (width == 0 || count == 0) continue;
            if (quint64(width) * std::min<quint64>(count, 8) > quint64(value_bytes)) {
                at = bytes.read(at, value_bytes);  // the values lie elsewhere
                if (!bytes.has(at, quint64(width))) continue;
            }
            const quint64 value = bytes.read(at, width);
            if (tag == 256) frame.width = value;
            if (tag == 257) frame.height = value;
            if (tag == 258) frame.bits_per_sample = value;
            if (tag == 277) frame.samples = value;
        }
        frames.push_back(frame);
        const quint64 next = first + entries * quint64(entry_bytes);
        if (!bytes.has(next, quint64(value_bytes))) break;
        directory = bytes.read(next, value_bytes);
    }
    return frames;
}

}  // namespace

std::vector<DeclaredFrame> _declared_tiff_frames(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const qint64 size = file.size();
    const uchar *data = size > 0 ? file.map(0, size) : nullptr;
    if (data == nullptr) return {};
    return tiff_frames(data, size);
}

std::optional<QString> _over_budget(const DeclaredFrame &frame) {
    if (frame.samples > kMaxSamples)
        return QStringLiteral("%1 campioni per pixel (al massimo %2)")
            .arg(frame.samples)
            .arg(kMaxSamples);
    if (frame.width > 0 && frame.height > kMaxPixels / frame.width)
        return QStringLiteral("%1 x %2 pixel (al massimo %3 milioni)")
            .arg(frame.width)
            .arg(frame.height)
            .arg(kMaxPixels / 1'000'000);
    // Below kMaxPixels * kMaxSamples * 64 bits: no overflow.
    const quint64 bits = frame.width * frame.height * frame.samples * std::min<quint64>(
                                                                          frame.bits_per_sample, 64);
    if (bits / 8 > kMaxFrameBytes)
        return QStringLiteral("%1 MB di dati per immagine (al massimo %2 MB)")
            .arg(bits / 8 / (1024 * 1024))
            .arg(kMaxFrameBytes / (1024 * 1024));
    return std::nullopt;
}

}  // namespace core::documents::readers
