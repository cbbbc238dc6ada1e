/*
 * Checks address text by hand: the prefix is cut off first, then the rest is tried as a dotted
 * quad and, if it holds a colon, as IPv6, whose check hands a trailing quad back to the IPv4 one.
 * Digit runs are limited to three characters before they become numbers, so the conversions cannot
 * overflow.
 */
#include "analyzer/predefined/ip_address.h"

#include <QStringList>

#include <optional>

namespace analyzer::predefined {

namespace {

bool is_ascii_digits(const QString &s) {
    if (s.isEmpty()) return false;
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    return true;
}

bool is_hex_group(const QString &s) {
    if (s.isEmpty() || s.size() > 4) return false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (!hex) return false;
    }
    return true;
}

bool is_ipv4(const QString &s) {
    const QStringList octets = s.split(QLatin1Char('.'));
    if (octets.size() != 4) return false;
    for (const QString &octet : octets) {
        if (!is_ascii_digits(octet) || octet.size() > 3) return false;
        if (octet.size() > 1 && octet.front() == QLatin1Char('0')) return false;
        if (octet.toInt() > 255) return false;
    }
    return true;
}

bool is_ipv6(QString s) {
    const qsizetype percent = s.indexOf(QLatin1Char('%'));
    if (percent >= 0) {
        const QString scope = s.mid(percent + 1);
        if (scope.isEmpty() || scope.contains(QLatin1Char('%'))) return false;
        s.truncate(percent);
    }
    int groups_needed = 8;
    const qsizetype last_colon = s.lastIndexOf(QLatin1Char(':'));
    if (last_colon >= 0 && s.mid(last_colon + 1).contains(QLatin1Char('.'))) {
        if (!is_ipv4(s.mid(last_colon + 1))) return false;
        s = s.left(last_colon + 1) + QStringLiteral("0");  // the quad counts as two groups
        groups_needed = 7;
    }
    const qsizetype gap = s.indexOf(QStringLiteral("::"));
    // Searching from gap + 1 lets the second hit overlap the first, so ":::" is refused too.
    if (gap >= 0 && s.indexOf(QStringLiteral("::"), gap + 1) >= 0) return false;
    const auto valid_groups = [](const QString &part, int &count) {
        // Nothing before or after "::" is fine, as in "::1", but a stray colon as in ":1::2"
        // splits off an empty group and fails.
        if (part.isEmpty()) return true;
        for (const QString &group : part.split(QLatin1Char(':'))) {
            if (!is_hex_group(group)) return false;
            ++count;
        }
        return true;
    };
    int count = 0;
    if (gap < 0) {
        return valid_groups(s, count) && count == groups_needed;
    }
    if (!valid_groups(s.left(gap), count) || !valid_groups(s.mid(gap + 2), count)) return false;
    // The gap must stand for at least one group: without a quad, seven written groups pass and
    // eight do not.
    return count < groups_needed;
}

}  // namespace

bool is_ip_interface(const QString &text) {
    QString address = text;
    std::optional<QString> prefix;
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        address = text.left(slash);
        prefix = text.mid(slash + 1);
        // A bare slash leaves an empty prefix, which fails here; leading zeros pass, so "/024"
        // counts as 24.
        if (!is_ascii_digits(*prefix) || prefix->size() > 3) return false;
    }
    if (is_ipv4(address)) return !prefix || prefix->toInt() <= 32;
    if (address.contains(QLatin1Char(':')) && is_ipv6(address)) {
        return !prefix || prefix->toInt() <= 128;
    }
    return false;
}

}  // namespace analyzer::predefined
