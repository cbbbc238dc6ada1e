#include "core/document_readers/txt_reader.h"

#include "base/paths.h"

#include <QStringDecoder>

#include <array>
#include <optional>

namespace core::document_readers {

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

}  // namespace core::document_readers
