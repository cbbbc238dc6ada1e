#include "core/documents/readers/txt_reader.h"

#include "base/paths.h"

#include <QStringDecoder>

#include <array>
#include <optional>

namespace core::documents::readers {

namespace {

std::optional<QString> decode_utf8(const QByteArray &bytes, bool drop_bom) {
    // Stateless: a sequence cut off at the end of the file is an error, not a byte held back.
    QStringConverter::Flags flags = QStringConverter::Flag::Stateless;
    if (!drop_bom) flags |= QStringConverter::Flag::ConvertInitialBom;
    QStringDecoder decoder(QStringConverter::Utf8, flags);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// One code unit of `size` bytes at `at`.
char32_t unit_at(QByteArrayView bytes, qsizetype at, int size, bool big_endian) {
    char32_t unit = 0;
    for (int i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at + (big_endian ? i : size - 1 - i)]);
        unit = (unit << 8) | byte;
    }
    return unit;
}

// Strict UTF-16 or UTF-32 (Qt's decoders let lone surrogates and cut-off units through).
std::optional<QString> decode_utf16_or_32(QByteArrayView bytes, int unit_size, bool big_endian) {
    if (bytes.size() % unit_size != 0) return std::nullopt;
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype at = 0; at < bytes.size(); at += unit_size) {
        const char32_t unit = unit_at(bytes, at, unit_size, big_endian);
        if (unit_size == 2) {
            text.append(QChar(char16_t(unit)));
        } else if (unit > 0x10FFFF || QChar::isSurrogate(unit)) {
            return std::nullopt;
        } else {
            text.append(QString::fromUcs4(&unit, 1));
        }
    }
    if (!QStringView(text).isValidUtf16()) return std::nullopt;
    return text;
}

// UTF-32 or UTF-16 announced by its byte-order mark; none of these marks can open valid UTF-8.
// The UTF-32 little-endian mark begins with the UTF-16 one, so it is tested first.
std::optional<QString> decode_by_unicode_mark(const QByteArray &bytes) {
    struct Mark {
        const char *bytes;
        int size;  // also the size of one code unit
        bool big_endian;
    };
    static constexpr std::array<Mark, 4> marks = {{
        {"\xff\xfe\x00\x00", 4, false},
        {"\x00\x00\xfe\xff", 4, true},
        {"\xff\xfe", 2, false},
        {"\xfe\xff", 2, true},
    }};
    for (const Mark &mark : marks) {
        if (bytes.startsWith(QByteArrayView(mark.bytes, mark.size)))
            return decode_utf16_or_32(QByteArrayView(bytes).sliced(mark.size), mark.size,
                                      mark.big_endian);
    }
    return std::nullopt;
}

// Windows-1252 bytes 0x80-0x9F; 0 marks the five bytes the code page leaves unassigned.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::optional<QString> decode_cp1252(const QByteArray &bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        char16_t unit = byte;
        if (byte >= 0x80 && byte <= 0x9F) {
            unit = kCp1252High[byte - 0x80];
            if (unit == 0) return std::nullopt;
        }
        text[i] = QChar(unit);
    }
    return text;
}

QString decode(const QByteArray &bytes) {
    // The order matters: the first decoder that accepts every byte wins.
    if (auto text = decode_utf8(bytes, true)) return *text;
    if (auto text = decode_utf8(bytes, false)) return *text;
    if (auto text = decode_by_unicode_mark(bytes)) return *text;
    if (auto text = decode_cp1252(bytes)) return *text;
    return QString::fromLatin1(bytes);
}

}  // namespace

QString read_txt(const QString &path) {
    QString text = decode(base::read_file_bytes(path));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    return text;
}

}  // namespace core::documents::readers
