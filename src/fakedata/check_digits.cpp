#include "fakedata/check_digits.h"

#include <array>
#include <cstdint>

namespace fakedata::check_digits {
namespace {

int value_of(QChar c) {
    if (c.isDigit()) return c.unicode() - u'0';
    return c.unicode() - u'A' + 10;
}

// Remainder modulo 97 of a long decimal number, one digit at a time.
int mod97(const QString &digits) {
    int remainder = 0;
    for (QChar c : digits) remainder = (remainder * 10 + (c.unicode() - u'0')) % 97;
    return remainder;
}

QString two_digits(int n) { return QString::number(n).rightJustified(2, u'0'); }

}  // namespace

QChar luhn(const QString &digits) {
    int sum = 0;
    bool doubled = true;  // the digit left of the check digit is doubled
    for (qsizetype i = digits.size() - 1; i >= 0; --i, doubled = !doubled) {
        int d = digits.at(i).unicode() - u'0';
        if (doubled) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
    }
    return QChar(u'0' + (10 - sum % 10) % 10);
}

QString iban(const QString &country, const QString &bban) {
    QString number;
    for (QChar c : bban + country + QStringLiteral("00")) number += QString::number(value_of(c));
    return two_digits(98 - mod97(number));
}

QChar italian_control(const QString &text) {
    // Values of characters at odd (1-based) positions; a digit counts as the letter of its value.
    static constexpr std::array<int, 26> odd = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                                20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    int sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const int index = c.isDigit() ? c.unicode() - u'0' : c.unicode() - u'A';
        sum += i % 2 == 0 ? odd[index] : index;
    }
    return QChar(u'A' + sum % 26);
}

QString french_rib_key(const QString &bank, const QString &branch, const QString &account) {
    const std::int64_t weighted =
        89 * bank.toLongLong() + 15 * branch.toLongLong() + 3 * account.toLongLong();
    return two_digits(97 - static_cast<int>(weighted % 97));
}

QChar spanish_account(const QString &ten_digits) {
    static constexpr std::array<int, 10> weights = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
    int sum = 0;
    for (int i = 0; i < 10; ++i) sum += (ten_digits.at(i).unicode() - u'0') * weights[i];
    const int check = 11 - sum % 11;
    return QChar(u'0' + (check == 11 ? 0 : check == 10 ? 1 : check));
}

QChar iso7064_mod11_10(const QString &digits) {
    int product = 10;
    for (QChar c : digits) {
        int sum = (c.unicode() - u'0' + product) % 10;
        if (sum == 0) sum = 10;
        product = sum * 2 % 11;
    }
    const int check = 11 - product;
    return QChar(u'0' + (check == 10 ? 0 : check));
}

QString french_nir_key(const QString &thirteen_digits) {
    return two_digits(97 - static_cast<int>(thirteen_digits.toLongLong() % 97));
}

QChar spanish_dni_letter(const QString &eight_digits) {
    static const QString letters = QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKE");
    return letters.at(eight_digits.toLongLong() % 23);
}

}  // namespace fakedata::check_digits
