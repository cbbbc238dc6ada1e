#include "stdnum/it_codicefiscale.h"

#include "base/text.h"
#include "stdnum/it_iva.h"
#include "stdnum/util.h"

#include <QDate>
#include <QRegularExpression>

#include <cstring>

namespace stdnum::it_codicefiscale {
namespace {

// Digit positions also admit these letters, which stand for 0-9 in order.
constexpr char kDigitLetters[] = "LMNPQRSTUV";
constexpr char kMonthLetters[] = "ABCDEHLMPRST";
// Values of 0-9 and A-Z at odd (1st, 3rd, ...) positions of the check computation.
constexpr int kOddValues[26] = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};

int encoded_digit(QChar c) {
    if (c.isDigit()) return c.unicode() - '0';
    const char *p = strchr(kDigitLetters, char(c.unicode()));
    return p ? int(p - kDigitLetters) : -1;
}

// Zero-based index of a character among 0-9 or A-Z (digits and letters share the values).
int alnum_index(QChar c) { return c.isDigit() ? c.unicode() - '0' : c.unicode() - 'A'; }

bool has_valid_birth_date(const QString &code) {
    const int year_in_century = encoded_digit(code[6]) * 10 + encoded_digit(code[7]);
    const int month = int(strchr(kMonthLetters, char(code[8].unicode())) - kMonthLetters) + 1;
    // Women's codes add 40 to the day.
    const int day = (encoded_digit(code[9]) * 10 + encoded_digit(code[10])) % 40;
    // Two-digit years read as 1920-2019.
    const int year = year_in_century + (year_in_century < 20 ? 2000 : 1900);
    return QDate::isValid(year, month, day);
}

}  // namespace

QString compact(const QString &number) {
    return base::text::strip(base::text::upper(clean(number, QStringLiteral(" -:"))));
}

QChar calc_check_digit(const QString &first15) {
    int sum = 0;
    for (qsizetype i = 0; i < first15.size(); ++i) {
        const int index = alnum_index(first15[i]);
        sum += i % 2 == 0 ? kOddValues[index] : index;
    }
    return QChar(u'A' + sum % 26);
}

bool is_valid(const QString &number) {
    static const QRegularExpression shape(
        QStringLiteral("^[A-Z]{6}[0-9LMNPQRSTUV]{2}[ABCDEHLMPRST][0-9LMNPQRSTUV]{2}[A-Z][0-"
                       "9LMNPQRSTUV]{3}[A-Z]$"));
    const QString code = compact(number);
    if (code.size() == 11) return it_iva::is_valid(code);
    if (code.size() != 16 || !shape.match(code).hasMatch()) return false;
    return calc_check_digit(code.left(15)) == code[15] && has_valid_birth_date(code);
}

}  // namespace stdnum::it_codicefiscale
