#include "crypto/urlsafe_base64.h"

namespace crypto {
namespace {

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-' || c == '+') return 62;
    if (c == '_' || c == '/') return 63;
    return -1;
}

}  // namespace

QByteArray urlsafe_b64encode(const QByteArray &data) {
    return data.toBase64(QByteArray::Base64UrlEncoding);
}

std::optional<QByteArray> urlsafe_b64decode(const QByteArray &text) {
    QByteArray out;
    out.reserve(text.size() / 4 * 3 + 3);
    int group_pos = 0;  // data characters seen in the current group of four
    int pads = 0;       // '=' seen since the last data character, counted from the second one
    unsigned left = 0;  // bits of the last character not yet written
    for (const char c : text) {
        if (c == '=') {
            // Once padding completes a group, the rest of the input is ignored.
            if (group_pos >= 2 && group_pos + ++pads >= 4) return out;
            continue;
        }
        const int value = sextet(c);
        if (value < 0) continue;
        pads = 0;
        const auto v = static_cast<unsigned>(value);
        // Each byte is written as soon as its bits are known.
        switch (group_pos) {
            case 0:
                left = v;
                break;
            case 1:
                out.append(static_cast<char>((left << 2) | (v >> 4)));
                left = v & 0x0f;
                break;
            case 2:
                out.append(static_cast<char>((left << 4) | (v >> 2)));
                left = v & 0x03;
                break;
            default:
                out.append(static_cast<char>((left << 6) | v));
                break;
        }
        group_pos = (group_pos + 1) % 4;
    }
    if (group_pos != 0) return std::nullopt;
    return out;
}

}  // namespace crypto
