/*
 * Computes the check digits and remainders that several number formats share. The checksum
 * functions read the string one character at a time and return nullopt at the first one outside
 * their alphabet, and the check-digit functions pass that on. Luhn and MOD 97-10 find their check
 * digits by running the checksum with zeros in their place, while MOD 11,10 solves for its digit
 * from the running state.
 */
#include "stdnum/checksums.h"

namespace stdnum {
namespace {

int digit_value(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : -1;
}

int base36_value(QChar c) {
    if (const int d = digit_value(c); d >= 0) return d;
    const char16_t u = c.toUpper().unicode();
    return (u >= 'A' && u <= 'Z') ? u - 'A' + 10 : -1;
}

// Zero-based index among 0-9 or among A-Z: a digit and the letter of its value weigh the same.
int odd_even_index(QChar c) {
    if (const int d = digit_value(c); d >= 0) return d;
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? c.unicode() - 'A' : -1;
}

}  // namespace

std::optional<int> luhn_checksum(const QString &digits) {
    int sum = 0;
    bool doubled = false;
    // Runs from the right because the last digit, the check digit, is not doubled, whatever the
    // length.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int d = digit_value(digits[i]);
        if (d < 0) return std::nullopt;
        if (doubled) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
        doubled = !doubled;
    }
    return sum % 10;
}

std::optional<QChar> luhn_check_digit(const QString &digits) {
    const auto sum = luhn_checksum(digits + QLatin1Char('0'));
    if (!sum) return std::nullopt;
    // The outer modulo turns 10 into 0 when the sum is already a multiple of ten.
    return QChar(u'0' + (10 - *sum) % 10);
}

std::optional<int> mod_97_10_checksum(const QString &alphanumeric) {
    if (alphanumeric.isEmpty()) return std::nullopt;
    int remainder = 0;
    for (QChar c : alphanumeric) {
        const int v = base36_value(c);
        if (v < 0) return std::nullopt;
        // A letter stands for two decimal digits, so it shifts the remainder by 100. Reducing at
        // each step keeps the value below 10,000, so long input can't overflow.
        remainder = (v < 10 ? remainder * 10 : remainder * 100) + v;
        remainder %= 97;
    }
    return remainder;
}

std::optional<QString> mod_97_10_check_digits(const QString &alphanumeric) {
    const auto remainder = mod_97_10_checksum(alphanumeric + QStringLiteral("00"));
    if (!remainder) return std::nullopt;
    // The remainder is 0 to 96, so the result is 2 to 98 and may need a leading zero: 95 gives 03.
    return QString::number(98 - *remainder).rightJustified(2, QLatin1Char('0'));
}

std::optional<int> mod_11_10_checksum(const QString &digits) {
    int check = 5;
    for (QChar c : digits) {
        const int d = digit_value(c);
        if (d < 0) return std::nullopt;
        // A state of 0 counts as 10, so the doubled value is never 0 modulo 11.
        check = (((check == 0 ? 10 : check) * 2) % 11 + d) % 10;
    }
    return check;
}

std::optional<QChar> mod_11_10_check_digit(const QString &digits) {
    const auto check = mod_11_10_checksum(digits);
    if (!check) return std::nullopt;
    // Picks the digit that brings the state to 1: for "1" the state is 1, so the digit is 11 - 2 =
    // 9.
    return QChar(u'0' + (11 - (*check == 0 ? 10 : *check) * 2 % 11) % 10);
}

std::optional<QChar> odd_even_check_letter(const QString &alphanumeric) {
    // Values at odd (1st, 3rd, ...) positions; at even positions a character counts its index.
    static constexpr int odd_values[26] = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                           20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    int sum = 0;
    for (qsizetype i = 0; i < alphanumeric.size(); ++i) {
        const int index = odd_even_index(alphanumeric[i]);
        if (index < 0) return std::nullopt;
        // i is zero-based, so an even i is an odd position.
        sum += i % 2 == 0 ? odd_values[index] : index;
    }
    return QChar(u'A' + sum % 26);
}

}  // namespace stdnum
