#include "base/path_bytes.h"

#include <sys/stat.h>

namespace base {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // a stray byte b is kept as U+DC00 + b (b >= 0x80)

// The length of the valid UTF-8 sequence at `i`, or 0 when the byte there starts none.
int valid_sequence_length(const unsigned char *s, qsizetype i, qsizetype size) {
    const unsigned char lead = s[i];
    if (lead < 0x80) return 1;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no encoded surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (i + length > size) return 0;
    if (s[i + 1] < low || s[i + 1] > high) return 0;
    for (int k = 2; k < length; ++k) {
        if (s[i + k] < 0x80 || s[i + k] > 0xBF) return 0;
    }
    return length;
}

}  // namespace

QString decode_path(const QByteArray &bytes) {
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    QString out;
    out.reserve(size);
    qsizetype run_start = 0;  // valid UTF-8 is decoded in runs
    qsizetype i = 0;
    while (i < size) {
        const int length = valid_sequence_length(s, i, size);
        if (length > 0) {
            i += length;
            continue;
        }
        out += QString::fromUtf8(bytes.constData() + run_start, i - run_start);
        out += QChar(char16_t(kEscapeBase + s[i]));
        run_start = ++i;
    }
    out += QString::fromUtf8(bytes.constData() + run_start, size - run_start);
    return out;
}

QByteArray encode_path(const QString &path) {
    QByteArray out;
    out.reserve(path.size());
    qsizetype run_start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path.at(i).unicode();
        if (unit < kEscapeBase + 0x80 || unit > kEscapeBase + 0xFF) continue;
        // A low surrogate in the escape range that does not end a pair is an escaped byte.
        if (i > 0 && QChar::isHighSurrogate(path.at(i - 1).unicode())) continue;
        out += path.mid(run_start, i - run_start).toUtf8();
        out += char(unit - kEscapeBase);
        run_start = i + 1;
    }
    out += path.mid(run_start).toUtf8();
    return out;
}

bool path_exists(const QString &path) {
    struct stat status {};
    return ::stat(encode_path(path).constData(), &status) == 0;
}

}  // namespace base
